#pragma once

#include <TNZelvoExtensions/TNProjectFiles.h>

#include <Platform/Forward.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNMarketplace {

/// The marketplace web service's list of add-ons: its first page and the paging fields.
struct Marketplace {
    struct Addon;

    std::optional<std::string> nextPageURL;
    std::int64_t projectsPerPage = 0;
    std::vector<Addon> addons;

    /// Throws Platform::DecodingError naming the path (`data[3].price`): a required key missing, null or of
    /// the wrong type fails the whole document; keys not read are ignored.
    static Marketplace decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

/// One add-on of the marketplace; also the record of every tile of the New Project window (the empty project
/// and the pack projects carry their project file in `projectFile`, which the service never fills).
struct Marketplace::Addon {
    enum class Kind { unknown, project };

    /// Absent for any text but "unknown" and "project".
    static std::optional<Kind> kindFromRawValue(std::string_view rawValue);
    static std::string_view rawValue(Kind kind);

    struct Links {
        std::optional<std::string> marketplace;
        std::optional<std::string> onlinePreview;
        std::optional<std::string> developer;
        std::optional<std::string> developerSupport;

        bool operator==(const Links&) const = default;
        static Links decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    struct Images {
        std::optional<std::string> icon;
        std::optional<std::string> preview;

        bool operator==(const Images&) const = default;
        static Images decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    /// A fresh identity at every construction and every decode (copies keep it): a tile's identity never
    /// survives a rebuild.
    std::string id;
    std::string title;
    std::string version;
    std::string developer;
    std::string description;
    std::string descriptionHTML;
    std::optional<std::string> shortDescription;
    std::optional<std::string> shortDescriptionHTML;
    std::int64_t price = 0;
    std::string displayPrice;
    Kind kind = Kind::unknown;
    std::optional<std::string> zelvoCloudId;
    std::optional<Links> links;
    std::optional<Images> images;
    /// Set on pack-project tiles only; never coded.
    std::optional<TNZelvoExtensions::TNProjectFile> projectFile;

    Addon();

    /// The "Empty Project" tile.
    static Addon emptyProject();
    /// The tile of a pack's project: its title, its description as the developer line, the record itself.
    static Addon packProject(const TNZelvoExtensions::TNProjectFile& file);

    /// Never fails on "kind": anything but the text "project" (missing, null, another type) is `unknown`.
    static Addon decode(const Platform::Decoder& decoder);
    /// Writes the service's keys in its order, optionals only when present; neither `id` nor `projectFile`.
    void encode(Platform::Encoder& encoder) const;
};

}
