#pragma once

#include "TNZelvoExtensions/DropzoneMeta.h"
#include "TNZelvoExtensions/TNValueMappings.h"

#include <Platform/AnyValue.h>
#include <Platform/Forward.h>
#include <Platform/Geometry.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace TNZelvoExtensions {

/// The updates one edit makes to the editing canvas, in order, turned into the JSON text the canvas
/// script applies (json()). A plain ordered queue: appenders never validate, merge, reorder or drop
/// anything, and nothing fails. Besides the canvas operations it carries feedback operations the host
/// fills and reads back, whether it clears all canvas data, and the node ids it selects.
///
/// Held by std::shared_ptr; not synchronised: one thread at a time builds and serialises a batch.
/// Appenders take their texts by value: move large texts (HTML, CSS, style sheets) in.
class WebViewBatch {
public:
    struct Page {
        std::string identifier;
        std::string rootElementId;

        bool operator==(const Page&) const = default;
        static Page decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    struct PageTemplate {
        std::string type;
        std::string scope;
        std::string content;

        bool operator==(const PageTemplate&) const = default;
        static PageTemplate decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    struct PackTemplate {
        std::string type;
        std::string scope;
        std::string content;

        bool operator==(const PackTemplate&) const = default;
        static PackTemplate decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    /// A node to take out of the canvas. An absent parent differs from an empty one.
    /// JSON: "nodeId" (required), "parentNodeId" (written only when present).
    struct NodeRemoval {
        std::string nodeId;
        std::optional<std::string> parentNodeId;

        bool operator==(const NodeRemoval&) const = default;
        static NodeRemoval decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    struct UpdateTailwindCSS {
        std::string css;

        bool operator==(const UpdateTailwindCSS&) const = default;
        static UpdateTailwindCSS decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    struct Container {
        std::map<std::string, std::vector<std::string>> items;

        bool operator==(const Container&) const = default;
        static Container decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    struct Element {
        std::string title;
        bool hidden = false;
        bool isLoading = false;
        std::map<std::string, std::string> content;

        bool operator==(const Element&) const = default;
        static Element decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    struct ReplacePageData {
        Page page;
        std::vector<Container> containers;
        std::map<std::string, Element> elements;
        std::map<std::string, std::string> text;

        bool operator==(const ReplacePageData&) const = default;
        static ReplacePageData decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    /// Feedback: the anchors a rendered node has. Never part of the JSON.
    struct UpdateNodeAnchors {
        std::string nodeId;
        std::set<std::string> anchors;

        bool operator==(const UpdateNodeAnchors&) const = default;
    };
    using FeedbackOperationKind = std::variant<UpdateNodeAnchors>;

    /// Everything the canvas knows about one rendered element instance. `componentId` and `content`
    /// take no part in the batch.
    struct ElementContent {
        std::string nodeId;
        std::optional<std::string> componentId;
        std::string content;
        std::optional<std::string> html;
        std::optional<std::string> css;
        std::optional<std::string> js;
        std::optional<Platform::AnyValue::Dictionary> wrapper;
        std::string title;
        std::string displayMode;
        std::map<std::string, DropzoneMeta> dropzones;
        std::optional<std::string> globalId;
        std::optional<std::string> globalNodeId;
        std::optional<std::string> bodyStart;
        std::optional<std::map<std::string, std::string>> bodyStartIncludeOnce;
        std::optional<std::string> bodyEnd;
        std::optional<std::map<std::string, std::string>> bodyEndIncludeOnce;
        std::optional<std::map<std::string, std::string>> resourceAccepts;
    };

    WebViewBatch();
    /// The operations and feedback of `other`, independent of it; not clearing, nothing selected.
    WebViewBatch(const WebViewBatch& other);
    WebViewBatch& operator=(const WebViewBatch&) = delete;
    ~WebViewBatch();

    /// A new batch made from this one as the copy constructor does.
    std::shared_ptr<WebViewBatch> copy() const;

    std::vector<FeedbackOperationKind> feedbackOperations;
    /// True once clearAllData() was called.
    bool willClearAllData() const { return willClearAllData_; }
    /// Every id ever passed to selectNodes(ids).
    const std::set<std::string>& selectNodes() const { return selectNodes_; }

    /// Appends an anchors record to the feedback operations; the canvas operations stay as they are.
    void updateAnchors(std::string nodeId, std::set<std::string> anchors);
    /// Queues "clearAllData" (after what is queued already) and sets willClearAllData.
    void clearAllData();
    void updateContainerItems(std::map<std::string, std::vector<std::string>> items);
    void updatePageTemplates(std::map<std::string, PageTemplate> items);
    void updatePackTemplates(std::map<std::string, std::vector<PackTemplate>> items);
    void updatePageLibraries(std::map<std::string, std::map<std::string, std::string>> items);
    void updatePage(Page page);
    /// Queued as "updateTheme".
    void updateTheme(TNValueMappings mapping);
    void fontImports(std::string html);
    void updateText(std::string text);
    /// Nothing at all for an empty list; otherwise queues the list as given (duplicates and order kept)
    /// and adds the ids to selectNodes().
    void selectNodes(std::vector<std::string> ids);
    /// Queued also for an empty list.
    void removeNodes(std::vector<NodeRemoval> removals);
    void restoreScrollPosition();
    /// Only the vertical coordinate reaches the canvas. A point whose vertical coordinate is not finite
    /// queues nothing: JSON has no such number, and a batch holding one could never be serialised.
    void setScrollPosition(Platform::Point position);
    void setLanguageCode(std::string code);
    void setLanguageDirection(std::string direction);
    void updatePageBackground(std::string background);
    /// Queues fourteen operations for the element, in this order: title, display mode, HTML, CSS, script,
    /// dropzones, wrapper, global id, global node id, resource accepts, portal begin, portal end, portal
    /// once begin, portal once end. An absent piece is queued too; it becomes a remove instruction.
    void updateElementContent(ElementContent element);
    void updateTailwindCSS(std::string css);

    /// The operations as a compact JSON array of {"kind", "data"} objects, in queue order. Never fails:
    /// bytes that are not UTF-8 are written as U+FFFD, and a wrapper map that has no JSON form (a NaN, a
    /// date) is written as null data.
    std::string json() const;

private:
    struct Operation;

    std::vector<Operation> operations_;
    bool willClearAllData_ = false;
    std::set<std::string> selectNodes_;
};

}

template <>
struct std::hash<TNZelvoExtensions::WebViewBatch::NodeRemoval> {
    std::size_t operator()(const TNZelvoExtensions::WebViewBatch::NodeRemoval& removal) const noexcept;
};
