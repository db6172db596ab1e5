#include "TNProjectConverter/stacks/StackConverter.h"

#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/project/PageData.h"
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/stacks/StyledText.h"
#include "TNProjectConverter/stacks/ZelvoYHPartial.h"

#include "NodeArena.h"
#include "NodeSet.h"
#include "NodeWalk.h"

#include "Platform/JSONCoding.h"
#include "Platform/Task.h"
#include "Platform/ThreadPool.h"
#include "Platform/WhenAll.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>
#include <typeinfo>

namespace TNProjectConverter {

namespace {

template <typename T>
void setClass(Platform::KeyedUnarchiver& unarchiver, const char* name)
{
    unarchiver.setClass(name, [] { return std::make_shared<T>(); });
}

// The node classes are made in the unarchiver's arena.
template <typename T>
void setNodeClass(Platform::KeyedUnarchiver& unarchiver, const char* name, const std::shared_ptr<NodeArena>& arena)
{
    unarchiver.setClass(name, [arena] { return std::allocate_shared<T>(NodeArenaAllocator<T>(arena)); });
}

}

// Every node of the tree once, depth first; a node met a second time (under two parents) refuses the archive.
void StackConverter::checkNodeTree(const ZelvoYHNode& top, const Platform::CodingPath& at)
{
    struct Frame {
        const ZelvoYHNode* node;
        std::size_t next = 0;
    };
    NodeSet seen;
    seen.insert(&top);
    std::vector<Frame> stack { { &top } };
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.node->children.size()) {
            stack.pop_back();
            continue;
        }
        const ZelvoYHNode* child = frame.node->children[frame.next++].get();
        if (!child)
            continue;
        if (!seen.insert(child)) {
            Platform::CodingPath path = at;
            for (const Frame& step : stack) {
                path.push_back(Platform::CodingKey::key("children"));
                path.push_back(Platform::CodingKey::index(step.next - 1));
            }
            throw Platform::DecodingError(Platform::DecodingError::Kind::dataCorrupted, std::move(path), "A stacks node is listed in more than one place");
        }
        stack.push_back({ child });
    }
}

namespace {

// No partial node, container (top nodes included) or text node. The plain, image and site-image nodes, most of
// a page, are told by their exact class; other classes by the kind-of tests.
bool isConvertible(const ZelvoYHNode* node)
{
    if (!node)
        return false;
    const std::type_info& type = typeid(*node);
    if (type == typeid(ZelvoYHNode) || type == typeid(ZelvoYHNodeImage) || type == typeid(ZelvoYHSiteImageNode))
        return true;
    return !dynamic_cast<const ZelvoYHPartialNode*>(node) && !dynamic_cast<const ZelvoYHNodeContainer*>(node) && !dynamic_cast<const ZelvoYHNodeText*>(node);
}

// The first eight bytes of a text as a number that orders as the texts do (a shorter text padded with zeros, so
// that ties are left to the whole texts).
std::uint64_t prefixKey(std::string_view text)
{
    std::uint64_t key = 0;
    for (std::size_t index = 0; index < 8; ++index)
        key = (key << 8) | (index < text.size() ? static_cast<unsigned char>(text[index]) : 0u);
    return key;
}

// The identifiers of a node map, for the pruning of references: one flat table instead of a search of the map
// per reference. Views into the map's keys, which stay where they are; a free slot holds a view of no text.
class IdentifierSet {
public:
    explicit IdentifierSet(std::size_t expected)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        slots_.resize(capacity);
    }
    /// `identifier` must view text that outlives the set.
    void insert(std::string_view identifier) { slots_[slot(identifier)] = identifier; }
    bool contains(std::string_view identifier) const { return slots_[slot(identifier)].data() != nullptr; }

private:
    // The slot of `identifier`, or the free slot where it belongs.
    std::size_t slot(std::string_view identifier) const
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t index = std::hash<std::string_view> {}(identifier) & mask;
        while (slots_[index].data() && slots_[index] != identifier)
            index = (index + 1) & mask;
        return index;
    }

    std::vector<std::string_view> slots_;
};

Platform::Task<void> runSettingsBatch(std::vector<std::shared_ptr<ZelvoYHNode>> batch)
{
    for (const auto& node : batch)
        node->buildSettingsContext();
    co_return;
}

std::map<std::string, Platform::URL> imageMap(const std::optional<Platform::Data>& imageData)
{
    std::map<std::string, Platform::URL> images;
    if (!imageData)
        return images;
    try {
        Platform::KeyedUnarchiver unarchiver(*imageData);
        unarchiver.setRequiresSecureCoding(false);
        auto root = unarchiver.decodeTopLevelObject("root");
        const auto* dictionary = root ? root->as<Platform::AnyValue::Dictionary>() : nullptr;
        if (!dictionary)
            return images;
        for (const auto& [key, value] : *dictionary) {
            const auto* url = value.as<Platform::URL>();
            if (!url)
                return {};
            images.emplace(key, *url);
        }
    } catch (const Platform::DecodingError&) {
        return {};
    }
    return images;
}

}

const std::vector<std::string>& StackConverter::stackClassNames()
{
    static const std::vector<std::string> names {
        "TNLink", "TNTextAttachment", "TNSiteResourceTextAttachmentCellWrapper", "YHLink", "YHTopNode", "YHNode",
        "YHNodeMarkdown", "YHNodeHTML", "YHNodeText", "YHNodeImage", "YHNodeContainer", "YHPartial", "YHPartialNode",
        "YHPartialTopNode", "YHTemplatePartial", "YHExternalPartial", "YHSiteImageNode", "YHSiteImageResolver",
    };
    return names;
}

Platform::KeyedUnarchiver& StackConverter::mapStackClasses(Platform::KeyedUnarchiver& unarchiver)
{
    auto arena = std::make_shared<NodeArena>();
    setClass<ZelvoTNLink>(unarchiver, "TNLink");
    setClass<TNTextAttachment>(unarchiver, "TNTextAttachment");
    unarchiver.setClass(TNSiteResourceTextAttachmentCellWrapper::archivedName,
        [] { return std::make_shared<Platform::NamedValuesObject>(TNSiteResourceTextAttachmentCellWrapper::archivedName); });
    setClass<ZelvoYHLink>(unarchiver, "YHLink");
    setNodeClass<ZelvoYHTopNode>(unarchiver, "YHTopNode", arena);
    setNodeClass<ZelvoYHNode>(unarchiver, "YHNode", arena);
    setNodeClass<ZelvoYHNodeMarkdown>(unarchiver, "YHNodeMarkdown", arena);
    setNodeClass<ZelvoYHNodeHTML>(unarchiver, "YHNodeHTML", arena);
    setNodeClass<ZelvoYHNodeText>(unarchiver, "YHNodeText", arena);
    setNodeClass<ZelvoYHNodeImage>(unarchiver, "YHNodeImage", arena);
    setNodeClass<ZelvoYHNodeContainer>(unarchiver, "YHNodeContainer", arena);
    setClass<ZelvoYHPartial>(unarchiver, "YHPartial");
    setNodeClass<ZelvoYHPartialNode>(unarchiver, "YHPartialNode", arena);
    setNodeClass<ZelvoYHPartialTopNode>(unarchiver, "YHPartialTopNode", arena);
    setClass<ZelvoYHTemplatePartial>(unarchiver, "YHTemplatePartial");
    setClass<ZelvoYHExternalPartial>(unarchiver, "YHExternalPartial");
    setNodeClass<ZelvoYHSiteImageNode>(unarchiver, "YHSiteImageNode", arena);
    setClass<ZelvoYHSiteImageResolver>(unarchiver, "YHSiteImageResolver");
    return unarchiver;
}

const std::vector<std::string>& StackConverter::admittedClasses()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = stackClassNames();
        for (const char* name : { "NSArray", "NSSet", "NSOrderedSet", "NSDictionary", "NSString", "NSNumber", "NSDate", "NSURL", "NSData",
                 "NSColor", "NSImage", "NSNull" })
            all.emplace_back(name);
        for (const auto& name : Platform::KeyedUnarchiver::attributedTextClasses())
            all.push_back(name);
        return all;
    }();
    return names;
}

std::vector<std::shared_ptr<ZelvoYHNode>> StackConverter::convertibleNodes(const std::vector<std::shared_ptr<ZelvoYHNode>>& nodes)
{
    std::vector<std::shared_ptr<ZelvoYHNode>> kept;
    kept.reserve(nodes.size());
    for (const auto& node : nodes) {
        if (isConvertible(node.get()))
            kept.push_back(node);
    }
    return kept;
}

std::shared_ptr<ZelvoYHTopNode> StackConverter::readTopNode(const Platform::Data& stacksData, const StacksDecodingContext& context)
{
    Platform::KeyedUnarchiver unarchiver(stacksData);
    mapStackClasses(unarchiver);
    unarchiver.setRequiresSecureCoding(false);
    unarchiver.setContext(std::make_shared<StacksDecodingContext>(context));
    (void)unarchiver.decodeTopLevelObject("stacks3properties");
    (void)unarchiver.decodeTopLevelObject("partials");
    (void)unarchiver.decodeTopLevelObject("partial");
    auto root = unarchiver.decodeTopLevelObject("stacks3root");
    auto top = root ? Platform::instanceOf<ZelvoYHTopNode>(*root) : nullptr;
    if (top)
        checkNodeTree(*top, { Platform::CodingKey::key("stacks3root") });
    return top;
}

Platform::Task<std::shared_ptr<ZelvoYHTopNode>> StackConverter::unarchiveTopNode(Platform::Data stacksData, StacksDecodingContext context)
{
    co_return readTopNode(stacksData, context);
}

void StackConverter::buildSettingsContextsInline(const std::vector<std::shared_ptr<ZelvoYHNode>>& nodes)
{
    for (const auto& node : nodes)
        node->buildSettingsContext();
}

Platform::Task<void> StackConverter::buildSettingsContexts(std::vector<std::shared_ptr<ZelvoYHNode>> nodes, std::size_t inlineBelow)
{
    // A node listed twice must not be prepared by two tasks at once.
    NodeSet seen(nodes.size());
    std::erase_if(nodes, [&](const std::shared_ptr<ZelvoYHNode>& node) { return !node || !seen.insert(node.get()); });
    if (nodes.size() < inlineBelow) {
        buildSettingsContextsInline(nodes);
        co_return;
    }
    std::size_t workers = std::max(1, Platform::ThreadPool::shared().threadCount());
    std::size_t batchSize = std::max<std::size_t>(64, (nodes.size() + 4 * workers - 1) / (4 * workers));
    std::vector<Platform::Task<void>> batches;
    for (std::size_t start = 0; start < nodes.size(); start += batchSize) {
        std::size_t end = std::min(nodes.size(), start + batchSize);
        batches.push_back(runSettingsBatch(std::vector<std::shared_ptr<ZelvoYHNode>>(nodes.begin() + static_cast<std::ptrdiff_t>(start),
            nodes.begin() + static_cast<std::ptrdiff_t>(end))));
    }
    co_await Platform::whenAll(std::move(batches));
}

StackConverter::NodeTree StackConverter::convertNodeTree(ZelvoYHNode& first, TNZProject::SiteResources* siteResources, const TNZProject::Resource& folder,
    const std::vector<std::shared_ptr<TNZProject::Resource>>& resources, UntitledSVGCounter& svgCounter)
{
    first.buildElementContext();
    NodeTree tree;
    tree.rootNodeIdentifier = first.uid;

    // Converted in tree order (which numbers the SVG resources), then put in the map in key order: a map filled
    // in the order of its keys is one step per node instead of a descent through the tree, and its nodes lie in
    // the order they are read.
    std::vector<TNElementNode> converted;
    auto convert = [&](ZelvoYHNode& node) {
        if (auto element = node.makeElementNode(siteResources, folder, resources, svgCounter))
            converted.push_back(std::move(*element));
    };
    convert(first);
    std::vector<ZelvoYHNode*> descendants;
    appendDescendants(first, descendants);
    converted.reserve(descendants.size() + 1);
    for (ZelvoYHNode* node : descendants) {
        if (isConvertible(node))
            convert(*node);
    }
    descendants = {};

    // A later node of the same uid replaces an earlier one. Sorted by the identifiers' first eight bytes, read
    // once each, and by the whole identifiers where those are equal: the texts lie apart in memory, and a plain
    // sort read them again at each of its comparisons.
    struct Key {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    std::vector<Key> order(converted.size());
    for (std::uint32_t index = 0; index < order.size(); ++index)
        order[index] = { prefixKey(converted[index].identifier), index };
    std::stable_sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return converted[a.index].identifier < converted[b.index].identifier;
    });
    for (std::size_t at = 0; at < order.size(); ++at) {
        if (at + 1 < order.size() && converted[order[at + 1].index].identifier == converted[order[at].index].identifier)
            continue;
        TNElementNode& element = converted[order[at].index];
        std::string key = element.identifier;
        tree.nodes.emplace_hint(tree.nodes.end(), std::move(key), std::move(element));
    }

    IdentifierSet kept(tree.nodes.size());
    for (const auto& [identifier, element] : tree.nodes)
        kept.insert(identifier);
    for (auto& [identifier, element] : tree.nodes) {
        for (auto& [name, container] : element.containers)
            std::erase_if(container.references, [&](const std::string& reference) { return !kept.contains(reference); });
    }
    return tree;
}

Platform::Task<std::optional<StackConverter::ConvertedElementInfo>> StackConverter::unarchivePasteboardData(Platform::Data stacksData,
    std::optional<Platform::Data> imageData)
{
    std::map<std::string, Platform::URL> images = imageMap(imageData);

    std::shared_ptr<ZelvoYHNode> first;
    try {
        Platform::KeyedUnarchiver unarchiver(stacksData);
        mapStackClasses(unarchiver);
        unarchiver.setRequiresSecureCoding(false);
        unarchiver.setContext(std::make_shared<StacksDecodingContext>());
        auto root = unarchiver.decodeTopLevelObject("root");
        const auto* array = root ? root->as<Platform::AnyValue::Array>() : nullptr;
        if (!array || array->empty())
            co_return std::nullopt;
        for (const auto& item : *array) {
            if (!Platform::instanceOf<ZelvoYHNode>(item))
                co_return std::nullopt;
        }
        first = Platform::instanceOf<ZelvoYHNode>(array->front());
    } catch (const Platform::DecodingError&) {
        co_return std::nullopt;
    }

    // The attribute steps first: they make the contexts that the element context then writes image keys into.
    std::vector<std::shared_ptr<ZelvoYHNode>> list { first };
    for (auto& node : convertibleNodes(first->allDescendants()))
        list.push_back(std::move(node));
    co_await buildSettingsContexts(list);

    UntitledSVGCounter svgCounter;
    TNZProject::Resource folder;
    NodeTree tree = convertNodeTree(*first, nullptr, folder, {}, svgCounter);

    TNZProject::PageData pageData;
    pageData.identifier = newNodeIdentifier();
    pageData.rootNodeIdentifier = tree.rootNodeIdentifier;
    pageData.nodes = std::move(tree.nodes);
    ConvertedElementInfo info;
    try {
        info.nodeData = TNZProject::encodedPageData(pageData, Platform::OutputFormatting::prettyPrinted);
    } catch (const Platform::EncodingError&) {
        co_return std::nullopt;
    }
    info.rootNodeIdentifier = tree.rootNodeIdentifier;
    info.images = std::move(images);
    co_return info;
}

}
