/*
 * Collects changes to a page as an ordered list of operations and writes them as one JSON array.
 * The public methods append an Operation, whose variant holds one of the small payload structs
 * below; json() later visits them in the order they were queued. Most operations become an object
 * with a "kind" name and a "data" value, and an absent optional piece switches an element
 * operation from its update kind to its remove kind. The overloaded write functions serialise the
 * nested maps and lists. Anchor updates go to a separate feedback list that json() does not write.
 */
#include "TNZelvoExtensions/WebViewBatch.h"

#include "JSONTextWriter.h"

#include <Platform/JSONCoding.h>

#include <cmath>
#include <functional>

namespace TNZelvoExtensions {

namespace {

// Element pieces that are one optional text each: present gives the update kind, absent the remove kind.
enum class ElementText { title, displayMode, html, css, js, globalId, globalNodeId, portalBegin, portalEnd };
// Element pieces that are an optional map of texts.
enum class ElementMap { resourceAccepts, portalOnceBegin, portalOnceEnd };
// Page-wide texts.
enum class PageText { fontImports, text, language, direction, background };
// Operations without a payload; they are written with a "kind" and no "data".
enum class Bare { clearAllData, restoreScrollPosition };

struct UpdatePage {
    WebViewBatch::Page data;
};
struct UpdateContainerItems {
    std::map<std::string, std::vector<std::string>> items;
};
struct UpdatePageLibraries {
    std::map<std::string, std::map<std::string, std::string>> items;
};
struct UpdatePageTemplates {
    std::map<std::string, WebViewBatch::PageTemplate> items;
};
struct UpdatePackTemplates {
    std::map<std::string, std::vector<WebViewBatch::PackTemplate>> items;
};
struct UpdateThemeMapping {
    TNValueMappings mapping;
};
// No value asks for removal. An empty string is still a value and goes out as an update.
struct UpdateElementText {
    ElementText kind;
    std::string nodeId;
    std::optional<std::string> value;
};
struct UpdateElementDropzones {
    std::string nodeId;
    std::optional<std::map<std::string, DropzoneMeta>> dropzones;
};
struct UpdateElementWrapper {
    std::string nodeId;
    std::optional<Platform::AnyValue::Dictionary> wrapper;
};
struct UpdateElementMap {
    ElementMap kind;
    std::string nodeId;
    std::optional<std::map<std::string, std::string>> value;
};
struct UpdateTailwind {
    WebViewBatch::UpdateTailwindCSS data;
};
struct UpdatePageText {
    PageText kind;
    std::string value;
};
struct SelectNodes {
    std::vector<std::string> ids;
};
struct RemoveNodes {
    std::vector<WebViewBatch::NodeRemoval> removals;
};
// Only the y coordinate reaches the JSON.
struct SetScrollPosition {
    Platform::Point position;
};
struct BareOperation {
    Bare kind;
};

// These names are the "kind" strings the receiver matches on, so changing one changes the message
// format. A new enumerator needs a case both here and in removeName, or it goes out with an empty
// kind.
const char* updateName(ElementText kind)
{
    switch (kind) {
    case ElementText::title: return "updateElementTitle";
    case ElementText::displayMode: return "updateElementDisplayMode";
    case ElementText::html: return "updateElementHTML";
    case ElementText::css: return "updateElementCSS";
    case ElementText::js: return "updateElementJS";
    case ElementText::globalId: return "updateElementGlobalId";
    case ElementText::globalNodeId: return "updateElementGlobalNodeId";
    case ElementText::portalBegin: return "updatePortalBegin";
    case ElementText::portalEnd: return "updatePortalEnd";
    }
    return "";
}

const char* removeName(ElementText kind)
{
    switch (kind) {
    // Title and display mode are always present; their remove names exist only for completeness.
    case ElementText::title: return "removeElementTitle";
    case ElementText::displayMode: return "removeElementDisplayMode";
    case ElementText::html: return "removeElementHTML";
    case ElementText::css: return "removeElementCSS";
    case ElementText::js: return "removeElementJS";
    case ElementText::globalId: return "removeElementGlobalId";
    case ElementText::globalNodeId: return "removeElementGlobalNodeId";
    case ElementText::portalBegin: return "removePortalBegin";
    case ElementText::portalEnd: return "removePortalEnd";
    }
    return "";
}

const char* updateName(ElementMap kind)
{
    switch (kind) {
    case ElementMap::resourceAccepts: return "updateElementResourceAccepts";
    case ElementMap::portalOnceBegin: return "updatePortalOnceBegin";
    case ElementMap::portalOnceEnd: return "updatePortalOnceEnd";
    }
    return "";
}

const char* removeName(ElementMap kind)
{
    switch (kind) {
    case ElementMap::resourceAccepts: return "removeElementResourceAccepts";
    case ElementMap::portalOnceBegin: return "removePortalOnceBegin";
    case ElementMap::portalOnceEnd: return "removePortalOnceEnd";
    }
    return "";
}

// Page texts have no remove counterpart: UpdatePageText holds a plain string, so an empty text is
// sent as an empty string.
const char* name(PageText kind)
{
    switch (kind) {
    case PageText::fontImports: return "updateFontImports";
    case PageText::text: return "updateText";
    case PageText::language: return "setLanguage";
    case PageText::direction: return "setDirection";
    case PageText::background: return "updatePageBackground";
    }
    return "";
}

using detail::JSONTextWriter;

// Lets the templates below treat a string like any other value; nested maps end here.
void write(JSONTextWriter& out, const std::string& text) { out.string(text); }

void write(JSONTextWriter& out, const std::vector<std::string>& texts)
{
    out.beginArray();
    for (const auto& text : texts) {
        out.separator();
        out.string(text);
    }
    out.endArray();
}

// The two optional members are left out when absent, not written as null. A loopIndexPath of 0 and
// 2 is written as [0,2], and one that is present but empty as [].
void write(JSONTextWriter& out, const DropzoneMeta& meta)
{
    out.beginObject();
    out.key("title");
    out.string(meta.title);
    out.key("horizontal");
    out.boolean(meta.horizontal);
    out.key("showAddButton");
    out.boolean(meta.showAddButton);
    if (meta.baseIdentifier) {
        out.key("baseIdentifier");
        out.string(*meta.baseIdentifier);
    }
    if (meta.loopIndexPath) {
        out.key("loopIndexPath");
        out.beginArray();
        for (auto index : *meta.loopIndexPath) {
            out.separator();
            out.integer(index);
        }
        out.endArray();
    }
    out.endObject();
}

void write(JSONTextWriter& out, const WebViewBatch::PageTemplate& value)
{
    out.beginObject();
    out.key("type");
    out.string(value.type);
    out.key("scope");
    out.string(value.scope);
    out.key("content");
    out.string(value.content);
    out.endObject();
}

void write(JSONTextWriter& out, const WebViewBatch::PackTemplate& value)
{
    out.beginObject();
    out.key("type");
    out.string(value.type);
    out.key("scope");
    out.string(value.scope);
    out.key("content");
    out.string(value.content);
    out.endObject();
}

// A removal without a parent is written as {"nodeId":"a"}, with no parentNodeId member.
void write(JSONTextWriter& out, const WebViewBatch::NodeRemoval& removal)
{
    out.beginObject();
    out.key("nodeId");
    out.string(removal.nodeId);
    if (removal.parentNodeId) {
        out.key("parentNodeId");
        out.string(*removal.parentNodeId);
    }
    out.endObject();
}

// The overloads for the element types must stand above this template. Ordinary lookup sees only
// what is declared before it, and argument-dependent lookup does not reach into the unnamed
// namespace.
template <typename Value>
void write(JSONTextWriter& out, const std::vector<Value>& values)
{
    out.beginArray();
    for (const auto& value : values) {
        // Closing a nested object or array clears the writer's first_ flag, so the comma before
        // the next element comes out right at any depth.
        out.separator();
        write(out, value);
    }
    out.endArray();
}

// Handles maps of maps by calling itself, and maps of lists through the overloads above. Keys come
// out in sorted order, so equal maps give equal text.
template <typename Value>
void write(JSONTextWriter& out, const std::map<std::string, Value>& map)
{
    out.beginObject();
    for (const auto& [key, value] : map) {
        out.key(key);
        write(out, value);
    }
    out.endObject();
}

// {nodeId: value}
template <typename Value>
void writeKeyed(JSONTextWriter& out, const std::string& nodeId, const Value& value)
{
    out.beginObject();
    out.key(nodeId);
    write(out, value);
    out.endObject();
}

// The wrapper travels as JSON text inside a string; a map without a JSON form gives null.
void writeWrapper(JSONTextWriter& out, const std::string& nodeId, const Platform::AnyValue::Dictionary& wrapper)
{
    // Built apart from the output, so a failure leaves no half-written value behind. The "data"
    // key is already out by now and exactly one value has to follow: the null or the string.
    std::string text;
    try {
        Platform::JSON object = Platform::JSON::object();
        object[nodeId] = Platform::AnyValue(wrapper).toJSON();
        // Compact output; ill-formed UTF-8 is replaced, where the default handler would throw.
        text = object.dump(-1, ' ', false, Platform::JSON::error_handler_t::replace);
    } catch (const std::exception&) {
        out.null();
        return;
    }
    // Writing the text as a string escapes it once more: {"n1":{"a":1}} goes out as
    // "{\"n1\":{\"a\":1}}", so the receiver has to parse twice.
    out.string(text);
}

}

// One queued change. Every alternative of the variant needs its own writePayload overload, since
// std::visit must compile for all of them.
struct WebViewBatch::Operation {
    std::variant<UpdatePage, UpdateContainerItems, UpdatePageLibraries, UpdatePageTemplates, UpdatePackTemplates, UpdateThemeMapping,
        UpdateElementText, UpdateElementDropzones, UpdateElementWrapper, UpdateElementMap, UpdateTailwind, UpdatePageText, SelectNodes,
        RemoveNodes, SetScrollPosition, BareOperation>
        payload;

    // Opens and closes the object; the overload chosen by the visit fills in its members.
    void write(JSONTextWriter& out) const
    {
        out.beginObject();
        std::visit([&](const auto& op) { writePayload(out, op); }, payload);
        out.endObject();
    }

private:
    // Writes the name and leaves the "data" key waiting, so the caller must write exactly one
    // value next.
    static void kind(JSONTextWriter& out, const char* name)
    {
        out.key("kind");
        out.string(name);
        out.key("data");
    }
    static void writePayload(JSONTextWriter& out, const UpdatePage& op)
    {
        kind(out, "updatePage");
        out.beginObject();
        out.key("identifier");
        out.string(op.data.identifier);
        out.key("rootElementId");
        out.string(op.data.rootElementId);
        out.endObject();
    }
    // The qualified call is needed here and below because the member write hides the namespace's
    // functions of that name.
    static void writePayload(JSONTextWriter& out, const UpdateContainerItems& op)
    {
        kind(out, "updateContainerItems");
        ::TNZelvoExtensions::write(out, op.items);
    }
    static void writePayload(JSONTextWriter& out, const UpdatePageLibraries& op)
    {
        kind(out, "updatePageLibraries");
        ::TNZelvoExtensions::write(out, op.items);
    }
    static void writePayload(JSONTextWriter& out, const UpdatePageTemplates& op)
    {
        kind(out, "updatePageTemplates");
        ::TNZelvoExtensions::write(out, op.items);
    }
    // Each key maps to an array of templates, where updatePageTemplates has a single object per
    // key.
    static void writePayload(JSONTextWriter& out, const UpdatePackTemplates& op)
    {
        kind(out, "updatePackTemplates");
        ::TNZelvoExtensions::write(out, op.items);
    }
    // All five maps are written, an empty one as {}.
    static void writePayload(JSONTextWriter& out, const UpdateThemeMapping& op)
    {
        kind(out, "updateTheme");
        out.beginObject();
        out.key("color");
        ::TNZelvoExtensions::write(out, op.mapping.color);
        out.key("font");
        ::TNZelvoExtensions::write(out, op.mapping.font);
        out.key("textSize");
        ::TNZelvoExtensions::write(out, op.mapping.textSize);
        out.key("pagePaths");
        ::TNZelvoExtensions::write(out, op.mapping.pagePaths);
        out.key("resourcePaths");
        ::TNZelvoExtensions::write(out, op.mapping.resourcePaths);
        out.endObject();
    }
    // With a value, the CSS of node n1 goes out as
    // {"kind":"updateElementCSS","data":{"n1":"..."}}; without one, as
    // {"kind":"removeElementCSS","data":"n1"}. The shape of "data" therefore depends on the kind.
    static void writePayload(JSONTextWriter& out, const UpdateElementText& op)
    {
        if (!op.value) {
            kind(out, removeName(op.kind));
            out.string(op.nodeId);
            return;
        }
        kind(out, updateName(op.kind));
        writeKeyed(out, op.nodeId, *op.value);
    }
    static void writePayload(JSONTextWriter& out, const UpdateElementDropzones& op)
    {
        // Only an absent map means removal; an empty one is an update with {"n1":{}}.
        if (!op.dropzones) {
            kind(out, "removeElementDropzones");
            out.string(op.nodeId);
            return;
        }
        kind(out, "updateElementDropzones");
        writeKeyed(out, op.nodeId, *op.dropzones);
    }
    static void writePayload(JSONTextWriter& out, const UpdateElementWrapper& op)
    {
        if (!op.wrapper) {
            kind(out, "removeElementWrapper");
            out.string(op.nodeId);
            return;
        }
        kind(out, "updateElementWrapper");
        // The value here is a string of JSON or null, not an object keyed by node like the other
        // element updates.
        writeWrapper(out, op.nodeId, *op.wrapper);
    }
    static void writePayload(JSONTextWriter& out, const UpdateElementMap& op)
    {
        // Resource accepts without entries tell the canvas to drop them, like absent ones.
        bool remove = !op.value || (op.kind == ElementMap::resourceAccepts && op.value->empty());
        // The two portal maps differ: when empty they still go out as an update with an empty
        // object.
        if (remove) {
            kind(out, removeName(op.kind));
            out.string(op.nodeId);
            return;
        }
        kind(out, updateName(op.kind));
        writeKeyed(out, op.nodeId, *op.value);
    }
    static void writePayload(JSONTextWriter& out, const UpdateTailwind& op)
    {
        kind(out, "updateTailwindCSS");
        out.beginObject();
        out.key("css");
        out.string(op.data.css);
        out.endObject();
    }
    static void writePayload(JSONTextWriter& out, const UpdatePageText& op)
    {
        kind(out, name(op.kind));
        out.string(op.value);
    }
    static void writePayload(JSONTextWriter& out, const SelectNodes& op)
    {
        kind(out, "selectNodes");
        ::TNZelvoExtensions::write(out, op.ids);
    }
    static void writePayload(JSONTextWriter& out, const RemoveNodes& op)
    {
        kind(out, "removeNodes");
        ::TNZelvoExtensions::write(out, op.removals);
    }
    // Sends y as a bare number, so a position with y 120.5 gives "data":120.5. JSON has no form
    // for NaN or infinity, which setScrollPosition keeps out.
    static void writePayload(JSONTextWriter& out, const SetScrollPosition& op)
    {
        kind(out, "setScrollPosition");
        out.number(op.position.y);
    }
    static void writePayload(JSONTextWriter& out, const BareOperation& op)
    {
        // Written without kind(), which would leave a "data" key with no value after it.
        out.key("kind");
        // Whatever is not clearAllData takes the second name, so a new Bare value needs its own
        // case here.
        out.string(op.kind == Bare::clearAllData ? "clearAllData" : "restoreScrollPosition");
    }
};

WebViewBatch::WebViewBatch() = default;

WebViewBatch::WebViewBatch(const WebViewBatch& other)
    : feedbackOperations(other.feedbackOperations)
    , operations_(other.operations_)
{
}

// Defined here because destroying operations_ needs the complete Operation type, which this file
// defines.
WebViewBatch::~WebViewBatch() = default;

std::shared_ptr<WebViewBatch> WebViewBatch::copy() const
{
    return std::make_shared<WebViewBatch>(*this);
}

// Goes to feedbackOperations, so it leaves the output of json() unchanged.
void WebViewBatch::updateAnchors(std::string nodeId, std::set<std::string> anchors)
{
    feedbackOperations.push_back(UpdateNodeAnchors { std::move(nodeId), std::move(anchors) });
}

// Operations queued earlier stay in the list and are written ahead of this one; the flag records
// that a clear is among them.
void WebViewBatch::clearAllData()
{
    operations_.push_back({ BareOperation { Bare::clearAllData } });
    willClearAllData_ = true;
}

void WebViewBatch::updateContainerItems(std::map<std::string, std::vector<std::string>> items)
{
    operations_.push_back({ UpdateContainerItems { std::move(items) } });
}

void WebViewBatch::updatePageTemplates(std::map<std::string, PageTemplate> items)
{
    operations_.push_back({ UpdatePageTemplates { std::move(items) } });
}

void WebViewBatch::updatePackTemplates(std::map<std::string, std::vector<PackTemplate>> items)
{
    operations_.push_back({ UpdatePackTemplates { std::move(items) } });
}

void WebViewBatch::updatePageLibraries(std::map<std::string, std::map<std::string, std::string>> items)
{
    operations_.push_back({ UpdatePageLibraries { std::move(items) } });
}

void WebViewBatch::updatePage(Page page)
{
    operations_.push_back({ UpdatePage { std::move(page) } });
}

void WebViewBatch::updateTheme(TNValueMappings mapping)
{
    operations_.push_back({ UpdateThemeMapping { std::move(mapping) } });
}

// This and the other page-wide texts share UpdatePageText and differ only in the PageText value,
// which name() turns into the kind.
void WebViewBatch::fontImports(std::string html)
{
    operations_.push_back({ UpdatePageText { PageText::fontImports, std::move(html) } });
}

void WebViewBatch::updateText(std::string text)
{
    operations_.push_back({ UpdatePageText { PageText::text, std::move(text) } });
}

void WebViewBatch::selectNodes(std::vector<std::string> ids)
{
    // An empty selection queues nothing, so this call cannot be used to clear one.
    if (ids.empty())
        return;
    // Has to run before ids is moved from below. The set gathers ids over all calls, while each
    // operation keeps its own list in the order given: selecting a and then b leaves both in the
    // set and two operations in the queue.
    selectNodes_.insert(ids.begin(), ids.end());
    operations_.push_back({ SelectNodes { std::move(ids) } });
}

// An empty list is queued as well and gives "data":[].
void WebViewBatch::removeNodes(std::vector<NodeRemoval> removals)
{
    operations_.push_back({ RemoveNodes { std::move(removals) } });
}

void WebViewBatch::restoreScrollPosition()
{
    operations_.push_back({ BareOperation { Bare::restoreScrollPosition } });
}

void WebViewBatch::setScrollPosition(Platform::Point position)
{
    // x is not checked because it is not written.
    if (!std::isfinite(position.y))
        return;
    operations_.push_back({ SetScrollPosition { position } });
}

void WebViewBatch::setLanguageCode(std::string code)
{
    operations_.push_back({ UpdatePageText { PageText::language, std::move(code) } });
}

void WebViewBatch::setLanguageDirection(std::string direction)
{
    operations_.push_back({ UpdatePageText { PageText::direction, std::move(direction) } });
}

void WebViewBatch::updatePageBackground(std::string background)
{
    operations_.push_back({ UpdatePageText { PageText::background, std::move(background) } });
}

void WebViewBatch::updateTailwindCSS(std::string css)
{
    operations_.push_back({ UpdateTailwind { UpdateTailwindCSS { std::move(css) } } });
}

// Queues an operation for every piece of the element, present or not. Absent pieces become
// removals, so the receiver also hears about what the element no longer has.
void WebViewBatch::updateElementContent(ElementContent element)
{
    // Refers into element, so nodeId must not be moved from: each operation below takes its own
    // copy.
    const std::string& id = element.nodeId;
    // Matches the 14 appends below; adjust it when a piece is added.
    operations_.reserve(operations_.size() + 14);
    operations_.push_back({ UpdateElementText { ElementText::title, id, std::move(element.title) } });
    operations_.push_back({ UpdateElementText { ElementText::displayMode, id, std::move(element.displayMode) } });
    operations_.push_back({ UpdateElementText { ElementText::html, id, std::move(element.html) } });
    operations_.push_back({ UpdateElementText { ElementText::css, id, std::move(element.css) } });
    operations_.push_back({ UpdateElementText { ElementText::js, id, std::move(element.js) } });
    operations_.push_back({ UpdateElementDropzones { id, std::move(element.dropzones) } });
    operations_.push_back({ UpdateElementWrapper { id, std::move(element.wrapper) } });
    operations_.push_back({ UpdateElementText { ElementText::globalId, id, std::move(element.globalId) } });
    operations_.push_back({ UpdateElementText { ElementText::globalNodeId, id, std::move(element.globalNodeId) } });
    operations_.push_back({ UpdateElementMap { ElementMap::resourceAccepts, id, std::move(element.resourceAccepts) } });
    // The element's body start and end travel under the portal names, here as single texts and
    // below as the include-once maps.
    operations_.push_back({ UpdateElementText { ElementText::portalBegin, id, std::move(element.bodyStart) } });
    operations_.push_back({ UpdateElementText { ElementText::portalEnd, id, std::move(element.bodyEnd) } });
    operations_.push_back({ UpdateElementMap { ElementMap::portalOnceBegin, id, std::move(element.bodyStartIncludeOnce) } });
    operations_.push_back({ UpdateElementMap { ElementMap::portalOnceEnd, id, std::move(element.bodyEndIncludeOnce) } });
}

// Leaves the batch as it is, so it can be called again. An empty batch gives []. After
// clearAllData() and setLanguageCode("en") the result is
// [{"kind":"clearAllData"},{"kind":"setLanguage","data":"en"}].
std::string WebViewBatch::json() const
{
    std::string text;
    // The writer keeps a reference to text and appends to it directly, so text has to outlive it.
    JSONTextWriter out(text);
    out.beginArray();
    for (const auto& operation : operations_) {
        out.separator();
        operation.write(out);
    }
    out.endArray();
    return text;
}

}
