#pragma once

#include "TNElement/PackShared.h"

#include <Platform/Forward.h>
#include <Platform/URL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoExtensions {
class TNResources;
}

namespace TNElement {

class ElementInfo;
class PackTheme;

/// The styling features a pack relies on. JSON "tailwind", "sass"; any other text fails to decode.
enum class PackFeature { tailwind, sass };

/// A palette group: its title and its elements' identifiers in palette order.
/// JSON {"title", "elementIdentifiers"}, both required.
struct PackGroup {
    std::string title;
    std::vector<std::string> elementIdentifiers;

    bool operator==(const PackGroup&) const = default;
    static PackGroup decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

/// The pack information stored in "packInfo": identity, the lists that drive the reader, the resource
/// library, palette groups, features and links. The lists hold the very records the pack completes.
///
/// JSON keys are the field names. Required: "identifier", "author", "version", "build", "components",
/// "assets", "templates", "themes", "groups"; "resources", "features", "infoURL", "missingURL",
/// "missingHtml" may be missing or null and are written only when present. Unknown keys are ignored.
struct PackInfo {
    std::string identifier;
    std::string author;
    std::int64_t version = 0;
    std::int64_t build = 0;
    std::vector<std::shared_ptr<ElementInfo>> components;
    std::vector<std::shared_ptr<PackShared::Asset>> assets;
    std::vector<std::shared_ptr<PackShared::Template>> templates;
    std::vector<std::shared_ptr<PackTheme>> themes;
    std::shared_ptr<TNZelvoExtensions::TNResources> resources;
    std::map<std::string, PackGroup> groups;
    std::optional<std::vector<PackFeature>> features;
    std::optional<Platform::URL> infoURL;
    std::optional<Platform::URL> missingURL;
    std::optional<std::string> missingHtml;

    /// Throws Platform::DecodingError naming the first wrong key.
    static PackInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
