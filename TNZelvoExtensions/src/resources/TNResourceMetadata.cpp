/*
 * Reads, writes and copies a record of optional picture details such as size, exposure, texts and
 * generation settings. Decoding and encoding both walk one shared list of key and field pairs, so
 * the two sides cannot drift apart in their keys. A key that is missing when reading leaves its
 * field empty, which lets records with only some of the details load. Copying does not use that
 * list but assigns the fields one by one.
 */
#include "TNZelvoExtensions/TNResourceMetadata.h"

#include <Platform/JSONCoding.h>

namespace TNZelvoExtensions {

namespace {

// One list of the fields, in their JSON order, for reading, writing and copying alike.
template<class Record, class Visit>
void eachField(Record& record, Visit&& visit)
{
    visit("width", record.width);
    visit("height", record.height);
    visit("aspect", record.aspect);
    visit("aperture", record.aperture);
    visit("shutter", record.shutter);
    visit("iso", record.iso);
    visit("lens", record.lens);
    visit("focalLength", record.focalLength);
    visit("author", record.author);
    visit("alt", record.alt);
    visit("caption", record.caption);
    visit("created", record.created);
    visit("linkURL", record.linkURL);
    visit("generationPrompt", record.generationPrompt);
    visit("generationSize", record.generationSize);
}

}

std::shared_ptr<TNResourceMetadata> TNResourceMetadata::duplicate(const TNResourceMetadata& other)
{
    auto copy = std::make_shared<TNResourceMetadata>();
    // A field added to the list in eachField() must be added here too, or copies would silently
    // lose it.
    copy->width = other.width;
    copy->height = other.height;
    copy->aspect = other.aspect;
    copy->aperture = other.aperture;
    copy->shutter = other.shutter;
    copy->iso = other.iso;
    copy->lens = other.lens;
    copy->focalLength = other.focalLength;
    copy->author = other.author;
    copy->alt = other.alt;
    copy->caption = other.caption;
    copy->created = other.created;
    copy->linkURL = other.linkURL;
    copy->generationPrompt = other.generationPrompt;
    copy->generationSize = other.generationSize;
    return copy;
}

std::shared_ptr<TNResourceMetadata> TNResourceMetadata::decode(const Platform::Decoder& decoder)
{
    auto record = std::make_shared<TNResourceMetadata>();
    auto container = decoder.container();
    eachField(*record, [&](const char* key, auto& field) {
        using Value = typename std::decay_t<decltype(field)>::value_type;
        // The fields are optionals, so value_type names the type inside, which is what the decoder
        // has to be asked for.
        field = container.decodeIfPresent<Value>(key);
    });
    return record;
}

void TNResourceMetadata::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    eachField(*this, [&](const char* key, const auto& field) { container.encodeIfPresent(key, field); });
}

}
