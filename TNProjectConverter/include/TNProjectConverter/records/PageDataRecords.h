#pragma once

// What a legacy page holds: HTML page data, an offsite page's address, the description of the page plug-in
// that owns a page, and the resource database object of the archived resource tree.

#include "TNProjectConverter/records/Sandwich.h"

#include "Platform/Forward.h"
#include "Platform/KeyedUnarchiver.h"

#include <cstdint>
#include <optional>
#include <string>

namespace TNProjectConverter {

struct Sandwich::HTMLDict {
    /// "ApplyThemeToPage", 0 when missing: never absent after decoding. Only 1 applies the theme.
    std::optional<std::int64_t> applyTheme;

    static HTMLDict decode(const Platform::plist::Decoder&);
};

struct OffsiteDict {
    /// The address as written in the file: not parsed.
    std::optional<std::string> url;

    static OffsiteDict decode(const Platform::plist::Decoder&);
};

struct Sandwich::PluginMetaData {
    std::optional<std::string> author;
    std::string name;
    std::optional<std::string> homepageURL;
    std::string version;

    /// "Name" and "Version" are required.
    static PluginMetaData decode(const Platform::plist::Decoder&);
    /// The same four keys, "Author" and "URL" only when present.
    void encode(Platform::Encoder&) const;
    bool operator==(const PluginMetaData&) const = default;
};

/// The archived resource database object ("TNResourceDatabase"): decoding reads none of its members.
class TNLegacyResourceDatabase : public Platform::KeyedCodable {
public:
    static constexpr const char* archivedName = "TNResourceDatabase";

    void decode(Platform::KeyedDecoder&) override { }
    std::vector<std::string> archivedClassNames() const override { return { archivedName, "NSObject" }; }
};

}
