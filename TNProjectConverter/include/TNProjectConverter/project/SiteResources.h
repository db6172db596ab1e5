#pragma once

// The new project's resource tree: records by identifier, each folder's ordered children, and the root.

#include "Platform/Data.h"
#include "Platform/Date.h"
#include "Platform/Forward.h"
#include "Platform/URL.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TNProjectConverter::TNZProject {

/// Coded as its raw value. No kind has the raw value 3.
enum class SiteResourceKind : std::int64_t { folder = 0, internalResource = 1, remoteResource = 2, photos = 4, unsplash = 5 };
std::optional<SiteResourceKind> siteResourceKind(std::int64_t rawValue);

/// A hosted image size; its raw value is its position times 100.
enum class ImageSize : std::int64_t { none = 0, thumbnail = 100, small = 200, medium = 300, large = 400, full = 500 };
std::optional<ImageSize> imageSize(std::int64_t rawValue);

class Resource {
public:
    struct Metadata {
        std::optional<double> width;
        std::optional<double> height;
        std::optional<double> aspect;
        std::optional<std::string> aperture;
        std::optional<std::string> shutter;
        std::optional<std::string> iso;
        std::optional<std::string> lens;
        std::optional<std::string> focalLength;
        std::optional<std::string> author;
        std::optional<std::string> caption;
        std::optional<std::string> created;
        std::optional<std::string> linkURL;

        void encode(Platform::Encoder&) const;
    };

    /// A folder (optionally with its parent already set; it still has to be added to appear in its list).
    static std::shared_ptr<Resource> folder(std::string name, std::optional<std::string> parentIdentifier = std::nullopt);
    /// An internal resource holding `wrapper`, named by its preferred file name ("Unknown" without one).
    static std::shared_ptr<Resource> file(std::shared_ptr<Platform::FileWrapper> wrapper);
    /// An internal SVG resource holding the text's UTF-8 bytes.
    static std::shared_ptr<Resource> svg(std::string_view svgText, std::string name);

    std::shared_ptr<Platform::FileWrapper> wrapper;
    std::string identifier;
    std::optional<std::string> parentIdentifier;
    SiteResourceKind kind = SiteResourceKind::folder;
    std::string name;
    std::optional<std::string> originalName;
    bool expanded = false;
    std::optional<Platform::URL> thumbnailURL;
    std::optional<Platform::URL> publishedURL;
    std::optional<std::string> filename;
    std::optional<std::string> comments;
    std::optional<Metadata> metadata;
    std::optional<bool> isSVG;
    Platform::Date timeStamp;
    std::map<std::string, bool> changedStatuses;
    /// Sizes in the order they were set.
    std::optional<std::vector<std::pair<ImageSize, Platform::URL>>> hostedImageURLs;
    std::optional<Platform::Data> checksumData;
    std::optional<Platform::Date> checksumModifiedDate;

    /// The MD5 digest of the content, cached by the content's modification date (content without one is
    /// hashed at every reading). Absent without a wrapper or content.
    std::optional<Platform::Data> checksum();
    /// The extension of the first present of `filename`, `originalName`, the wrapper's preferred name, `name`.
    std::string fileExtension() const;
    /// The record's file name inside the package's "Site Resources": the identifier, with the extension only
    /// when it is 1 to 16 letters or digits.
    std::string packageFileName() const;

    void encode(Platform::Encoder&) const;

    Resource(); // a fresh identifier, stamped now, the defaults of every constructor
};

class SiteResources {
public:
    std::map<std::string, std::vector<std::string>> children;
    std::optional<std::string> root;

    /// The records in the order they joined the tree.
    const std::vector<std::shared_ptr<Resource>>& resources() const { return order_; }
    std::shared_ptr<Resource> resource(const std::string& identifier) const;
    /// Stores a record as it is (replacing one of the same identifier), without touching any list.
    void store(std::shared_ptr<Resource> record);

    /// Adds `record` under `parent`; an internal resource whose content equals (byte for byte) that of a
    /// record already in the tree is not stored: that record is returned instead. Absent without a parent.
    std::shared_ptr<Resource> add(std::shared_ptr<Resource> record, const std::optional<std::string>& parent);
    /// Removes, pass after pass, every folder but the root without children.
    void removeEmptyFolders();
    void remove(const std::string& resourceIdentifier);

    void encode(Platform::Encoder&) const;

private:
    std::vector<std::shared_ptr<Resource>> order_;
    std::unordered_map<std::string, std::shared_ptr<Resource>> byIdentifier_;
    // Internal resources by checksum, in the order they joined: the candidates for a content match.
    std::map<Platform::Data, std::vector<std::weak_ptr<Resource>>> byChecksum_;
};

}
