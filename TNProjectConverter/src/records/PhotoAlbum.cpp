/*
 * Reads and writes a photo album record of nested levels: the album dictionary holds photo data,
 * which holds a custom album, which holds a list of images. Each type has one decode for property
 * lists and one for Platform::Decoder, and both forward to a shared template, so a change to the
 * fields reaches both forms at once. Encoding goes through Platform::Encoder alone. Reading and
 * writing take their key texts from the same CodingKeys, which keeps the two directions in step.
 */
#include "TNProjectConverter/records/PhotoAlbum.h"

#include "Platform/JSONCoding.h"
#include "Platform/PropertyListCoding.h"

namespace TNProjectConverter {

namespace {

// One reading for both forms: the property list the older application wrote and the JSON this system writes.
template <typename Record, typename Decoder>
Record decodeImage(const Decoder& decoder)
{
    using Keys = typename Record::CodingKeys;
    auto c = decoder.container();
    Record image;
    // The uuid is the one required field, and an image without it fails to decode. The word
    // "template" is needed because the container's type depends on Decoder; without it the "<"
    // would be read as less-than.
    image.uuid = c.template decode<std::string>(Record::stringValue(Keys::uuid));
    image.caption = c.template decodeIfPresent<std::string>(Record::stringValue(Keys::caption));
    image.comment = c.template decodeIfPresent<std::string>(Record::stringValue(Keys::comment));
    image.enabled = c.template decodeIfPresent<bool>(Record::stringValue(Keys::enabled));
    image.filename = c.template decodeIfPresent<std::string>(Record::stringValue(Keys::filename));
    image.originalPath = c.template decodeIfPresent<std::string>(Record::stringValue(Keys::originalPath));
    return image;
}

template <typename Decoder>
Sandwich::CustomAlbum decodeAlbum(const Decoder& decoder)
{
    using Record = Sandwich::CustomAlbum;
    auto c = decoder.container();
    Record album;
    album.description = c.template decodeIfPresent<std::string>(Record::stringValue(Record::CodingKeys::description));
    // An absent list stays an empty optional, which differs from a stored list with no images.
    album.images = c.template decodeIfPresent<std::vector<Sandwich::PhotoAlbumImage>>(Record::stringValue(Record::CodingKeys::images));
    return album;
}

template <typename Decoder>
Sandwich::PhotoData decodePhotoData(const Decoder& decoder)
{
    auto c = decoder.container();
    // The braces fill the record's single member in place; a member added to PhotoData would need
    // its own value here.
    return { c.template decodeIfPresent<Sandwich::CustomAlbum>(Sandwich::PhotoData::stringValue(Sandwich::PhotoData::CodingKeys::customAlbum)) };
}

template <typename Decoder>
Sandwich::PhotoAlbumDict decodePhotoAlbum(const Decoder& decoder)
{
    auto c = decoder.container();
    return { c.template decodeIfPresent<Sandwich::PhotoData>(Sandwich::PhotoAlbumDict::stringValue(Sandwich::PhotoAlbumDict::CodingKeys::photoData)) };
}

}

// Both overloads are needed: an image is decoded from inside an album, with whichever kind of
// decoder the album itself was given.
Sandwich::PhotoAlbumImage Sandwich::PhotoAlbumImage::decode(const Platform::plist::Decoder& decoder) { return decodeImage<PhotoAlbumImage>(decoder); }
Sandwich::PhotoAlbumImage Sandwich::PhotoAlbumImage::decode(const Platform::Decoder& decoder) { return decodeImage<PhotoAlbumImage>(decoder); }

void Sandwich::PhotoAlbumImage::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // Written unconditionally, since decoding demands it; the optional fields below go through
    // encodeIfPresent, matching decodeIfPresent on the way in.
    c.encode(stringValue(CodingKeys::uuid), uuid);
    c.encodeIfPresent(stringValue(CodingKeys::caption), caption);
    c.encodeIfPresent(stringValue(CodingKeys::comment), comment);
    c.encodeIfPresent(stringValue(CodingKeys::enabled), enabled);
    c.encodeIfPresent(stringValue(CodingKeys::filename), filename);
    c.encodeIfPresent(stringValue(CodingKeys::originalPath), originalPath);
}

Sandwich::CustomAlbum Sandwich::CustomAlbum::decode(const Platform::plist::Decoder& decoder) { return decodeAlbum(decoder); }
Sandwich::CustomAlbum Sandwich::CustomAlbum::decode(const Platform::Decoder& decoder) { return decodeAlbum(decoder); }

// A field added to decodeAlbum must be added here too, or it is lost when an album is written and
// read again.
void Sandwich::CustomAlbum::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent(stringValue(CodingKeys::description), description);
    c.encodeIfPresent(stringValue(CodingKeys::images), images);
}

Sandwich::PhotoData Sandwich::PhotoData::decode(const Platform::plist::Decoder& decoder) { return decodePhotoData(decoder); }
Sandwich::PhotoData Sandwich::PhotoData::decode(const Platform::Decoder& decoder) { return decodePhotoData(decoder); }

void Sandwich::PhotoData::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent(stringValue(CodingKeys::customAlbum), customAlbum);
}

// The outermost level, where reading starts; the inner records are reached through their own
// decode functions.
Sandwich::PhotoAlbumDict Sandwich::PhotoAlbumDict::decode(const Platform::plist::Decoder& decoder) { return decodePhotoAlbum(decoder); }
Sandwich::PhotoAlbumDict Sandwich::PhotoAlbumDict::decode(const Platform::Decoder& decoder) { return decodePhotoAlbum(decoder); }

void Sandwich::PhotoAlbumDict::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // Hands the photo data on as a whole, and the inner levels are written by their own encode
    // methods.
    c.encodeIfPresent(stringValue(CodingKeys::photoData), photoData);
}

}
