/*
 * Four value records nest through optional members, so code that wants an image must test
 * `photoData`, `customAlbum` and `images` in turn. Each record pairs its key enumeration with a
 * table of key texts and declares one decoder overload for property lists and one for the general
 * decoder. The structs stand innermost first because an `std::optional` member needs its type
 * complete.
 */
#pragma once

// The photo album plug-in's page data: album › photo data › custom album › images. Decoded from the
// legacy property list, encoded as JSON with the same keys (absent fields left out).

#include "TNProjectConverter/records/Sandwich.h"

#include "Platform/Forward.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNProjectConverter {

struct Sandwich::PhotoAlbumImage {
    enum class CodingKeys { uuid, caption, comment, enabled, filename, originalPath };
    // Indexed by the enumerator's value, so both lists must keep the same order: `filename` is 4
    // and yields the fifth text. Exact spelling matters, as in "UUID" beside the lowercase others.
    static constexpr std::array<std::string_view, 6> keys { "UUID", "caption", "comment", "enabled", "filename", "originalPath" };
    static constexpr std::string_view stringValue(CodingKeys key) { return keys[static_cast<std::size_t>(key)]; }

    // The one field that cannot be absent; a default-constructed image has it empty.
    std::string uuid;
    std::optional<std::string> caption;
    std::optional<std::string> comment;
    // Three states: absent is distinct from false, also when compared.
    std::optional<bool> enabled;
    std::optional<std::string> filename;
    /// Where the photo once lay on the author's disk: carried as text, never opened.
    std::optional<std::string> originalPath;

    static PhotoAlbumImage decode(const Platform::plist::Decoder&);
    static PhotoAlbumImage decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    bool operator==(const PhotoAlbumImage&) const = default;
};

struct Sandwich::CustomAlbum {
    enum class CodingKeys { description, images };
    static constexpr std::array<std::string_view, 2> keys { "Description", "Images" };
    static constexpr std::string_view stringValue(CodingKeys key) { return keys[static_cast<std::size_t>(key)]; }

    std::optional<std::string> description;
    // Order counts in comparison, and an absent list is unequal to an empty one.
    std::optional<std::vector<PhotoAlbumImage>> images;

    static CustomAlbum decode(const Platform::plist::Decoder&);
    static CustomAlbum decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    bool operator==(const CustomAlbum&) const = default;
};

struct Sandwich::PhotoData {
    enum class CodingKeys { customAlbum };
    static constexpr std::array<std::string_view, 1> keys { "CustomAlbum" };
    static constexpr std::string_view stringValue(CodingKeys key) { return keys[static_cast<std::size_t>(key)]; }

    std::optional<CustomAlbum> customAlbum;

    static PhotoData decode(const Platform::plist::Decoder&);
    static PhotoData decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    bool operator==(const PhotoData&) const = default;
};

struct Sandwich::PhotoAlbumDict {
    enum class CodingKeys { photoData };
    static constexpr std::array<std::string_view, 1> keys { "PhotoData" };
    static constexpr std::string_view stringValue(CodingKeys key) { return keys[static_cast<std::size_t>(key)]; }

    std::optional<PhotoData> photoData;

    static PhotoAlbumDict decode(const Platform::plist::Decoder&);
    static PhotoAlbumDict decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    // Compares the whole tree by value, down to each image's fields.
    bool operator==(const PhotoAlbumDict&) const = default;
};

}
