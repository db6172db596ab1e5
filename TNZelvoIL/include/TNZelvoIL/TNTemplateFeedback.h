#pragma once

#include <TNZelvoExtensions/DropzoneMeta.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoIL {

/// Content that belongs at one of six fixed places of the page, outside the element that rendered it.
///
/// Shared by reference. None of these classes locks: the render that owns a feedback writes it on its own
/// thread, and whoever shares one between threads serialises the calls.
class TNTemplatePortals {
public:
    enum class Area { pageStart, pageEnd, headStart, headEnd, bodyStart, bodyEnd };
    static constexpr Area allAreas[] { Area::pageStart, Area::pageEnd, Area::headStart, Area::headEnd, Area::bodyStart, Area::bodyEnd };

    /// The area whose name equals `rawValue` exactly (case-sensitive, no trimming); none otherwise.
    static std::optional<Area> area(std::string_view rawValue);
    static std::string_view rawValue(Area area);

    /// The text of one area: plain content, appended in order, and include-once entries, of which one key
    /// holds at most one content.
    class Portal {
    public:
        using Transform = std::function<std::string(const std::string&)>;

        std::string content;
        /// Ordered by key, the order in which allContent joins them.
        std::map<std::string, std::string> includeOnceContent;

        static std::shared_ptr<Portal> create() { return std::make_shared<Portal>(); }

        /// Appends without a separator.
        void append(std::string_view text) { content += text; }
        /// Replaces an earlier content under the same key.
        void setIncludeOnce(const std::string& key, std::string text) { includeOnceContent.insert_or_assign(key, std::move(text)); }
        /// Appends this content (when not empty) to `other`'s and sets every include-once entry in it.
        void mergeInto(Portal& other) const;
        /// The content followed by the include-once contents in ascending key order, joined by a line feed
        /// when `insertNewLines` holds, else by nothing.
        std::string allContent(bool insertNewLines) const;
        /// Replaces the content (also an empty one) and every include-once content by the transform's result.
        void process(const Transform& transform);
    };

    /// Six new, empty portals.
    TNTemplatePortals();

    std::shared_ptr<Portal> pageStart;
    std::shared_ptr<Portal> pageEnd;
    std::shared_ptr<Portal> headStart;
    std::shared_ptr<Portal> headEnd;
    std::shared_ptr<Portal> bodyStart;
    std::shared_ptr<Portal> bodyEnd;

    static std::shared_ptr<TNTemplatePortals> create() { return std::make_shared<TNTemplatePortals>(); }

    /// The portal object of the area itself, not a copy.
    const std::shared_ptr<Portal>& portalFor(Area area) const;
    /// Merges each area's portal into the same area of `other`, in area order; this object is unchanged.
    void mergeInto(TNTemplatePortals& other) const;
    /// Runs Portal::process on the six portals in area order.
    void process(const Portal::Transform& transform);
};

/// The dropzones a render exposed, by dropzone identifier.
class TNTemplateDropzones {
public:
    std::map<std::string, TNZelvoExtensions::DropzoneMeta> dropzones;

    static std::shared_ptr<TNTemplateDropzones> create() { return std::make_shared<TNTemplateDropzones>(); }

    /// Writes every entry into `other`, replacing its entry under an equal identifier; this object is
    /// unchanged.
    void mergeInto(TNTemplateDropzones& other) const;
};

/// What a render learns besides its text: anchors, assets, referenced images, portal content and dropzones.
/// Lives only in memory. Shared by reference and not locked (see TNTemplatePortals).
class TNTemplateFeedback {
public:
    struct Image {
        std::string resourceId;
        std::int64_t maxSize = 0;

        friend bool operator==(const Image&, const Image&) = default;
    };

    /// In the order reported, duplicates kept.
    std::vector<std::string> anchors;
    /// Asset names by component identifier.
    std::map<std::string, std::set<std::string>> assets;
    /// In the order reported, duplicates kept.
    std::vector<Image> images;
    std::shared_ptr<TNTemplatePortals> portals = TNTemplatePortals::create();
    std::shared_ptr<TNTemplateDropzones> dropzones = TNTemplateDropzones::create();

    static std::shared_ptr<TNTemplateFeedback> create() { return std::make_shared<TNTemplateFeedback>(); }

    /// Appends to the named area's portal; an unknown area name changes nothing.
    void appendPortalContent(std::string_view area, std::string_view content);
    /// Sets an include-once entry of the named area's portal; an unknown area name changes nothing.
    void setIncludeOncePortalContent(const std::string& key, std::string_view area, std::string content);
    /// Stores a description (never with an add button) under `id`, replacing one with the same id.
    void addDropzone(const std::string& id, std::string title, bool horizontal, std::optional<std::string> baseIdentifier,
        std::optional<std::vector<std::int64_t>> loopIndexPath);
};

}
