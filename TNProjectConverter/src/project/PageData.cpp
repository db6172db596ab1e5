#include "TNProjectConverter/project/PageData.h"

#include "TNProjectConverter/project/CustomComponents.h"
#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/stacks/AttributedStringConverter.h"
#include "TNProjectConverter/stacks/StyledText.h"

#include "TNZelvoIL/Context.h"

#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"
#include "Platform/KeyedUnarchiver.h"

#include "TNZelvoExtensions/DataHelpers.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <variant>

namespace TNProjectConverter::TNZProject {

TNElementNode PageData::rootNode(std::string identifier, std::vector<std::string> children)
{
    TNElementNode root;
    root.identifier = std::move(identifier);
    root.elementId = TNElementNode::rootElementId;
    root.context = TNZelvoIL::Context::make();
    root.containers.emplace("content", TNElementContainer { std::move(children), true });
    return root;
}

PageData PageData::empty()
{
    PageData data;
    data.identifier = newNodeIdentifier();
    data.rootNodeIdentifier = newNodeIdentifier();
    data.nodes.emplace(data.rootNodeIdentifier, rootNode(data.rootNodeIdentifier, {}));
    return data;
}

PageData PageData::gallery(const std::string& resourcesFolderIdentifier)
{
    PageData data;
    data.identifier = newNodeIdentifier();
    data.rootNodeIdentifier = newNodeIdentifier();
    TNElementNode gallery;
    gallery.identifier = newNodeIdentifier();
    gallery.elementId = galleryElementId;
    gallery.context = TNZelvoIL::Context::make(TNZelvoIL::Context::Values { { "resources", TNZelvoIL::ContextValue::string(resourcesFolderIdentifier) } });
    data.nodes.emplace(data.rootNodeIdentifier, rootNode(data.rootNodeIdentifier, { gallery.identifier }));
    data.nodes.emplace(gallery.identifier, std::move(gallery));
    return data;
}

PageData PageData::customComponentPage(std::string_view html, const std::string& title, CustomComponents& store)
{
    PageData data;
    data.identifier = newNodeIdentifier();
    data.rootNodeIdentifier = newNodeIdentifier();
    TNElementNode node;
    node.identifier = newNodeIdentifier();
    CustomComponent component = CustomComponent::fromPage(title, html);
    node.elementId = component.identifier;
    node.context = TNZelvoIL::Context::make();
    store.components.insert_or_assign(component.identifier, std::move(component));
    data.nodes.emplace(data.rootNodeIdentifier, rootNode(data.rootNodeIdentifier, { node.identifier }));
    data.nodes.emplace(node.identifier, std::move(node));
    return data;
}

namespace {

using Segment = std::variant<Platform::AttributedText, std::shared_ptr<TNTextAttachment>>;

// Segments at the runs holding a styled-text attachment; other runs stay inside the text around them.
std::vector<Segment> segments(const Platform::AttributedText& text)
{
    std::vector<Segment> result;
    std::size_t last = 0;
    text.enumerateAttributes({ 0, text.length() }, [&](const Platform::AttributedText::Attributes& attributes, Platform::AttributedText::Range range) {
        if (!attributes.attachment)
            return;
        auto attachment = Platform::instanceOf<TNTextAttachment>(*attributes.attachment);
        if (!attachment)
            return;
        if (last < range.location)
            result.emplace_back(text.attributedSubstring({ last, range.location - last }));
        result.emplace_back(std::move(attachment));
        last = range.end();
    });
    if (last < text.length())
        result.emplace_back(text.attributedSubstring({ last, text.length() - last }));
    return result;
}

// The archive's file wrapper as a regular file: the one archived form read is a record whose serialised
// representation holds the file's bytes, with its preferred file name beside it.
std::shared_ptr<Platform::FileWrapper> attachmentFile(const TNTextAttachment& attachment)
{
    if (!attachment.wrapper)
        return nullptr;
    const auto& members = attachment.wrapper->members;
    auto contents = members.find("NSFileWrapperSerializedRepresentation");
    if (contents == members.end())
        return nullptr;
    const auto* bytes = contents->second.as<Platform::Data>();
    if (!bytes)
        return nullptr;
    auto file = Platform::FileWrapper::regularFile(*bytes);
    if (auto name = members.find("NSPreferredFilename"); name != members.end()) {
        if (const auto* text = name->second.as<std::string>())
            file->setPreferredFilename(*text);
    }
    return file;
}

}

PageData PageData::styledText(const Platform::AttributedText& text, SiteResources& siteResources, const Resource& pageResourcesFolder)
{
    using TNZelvoIL::ContextValue;
    PageData data;
    data.identifier = newNodeIdentifier();
    data.rootNodeIdentifier = newNodeIdentifier();
    std::vector<std::string> children;
    for (const Segment& segment : segments(text)) {
        TNElementNode node;
        node.identifier = newNodeIdentifier();
        if (const auto* attachment = std::get_if<std::shared_ptr<TNTextAttachment>>(&segment)) {
            std::string resourceIdentifier;
            if (auto file = attachmentFile(**attachment)) {
                if (auto added = siteResources.add(Resource::file(std::move(file)), pageResourcesFolder.identifier))
                    resourceIdentifier = added->identifier;
            } else {
                resourceIdentifier = (*attachment)->resourceIdentifier.value_or("");
            }
            node.elementId = "com.dizadivevazezor.image";
            node.context = TNZelvoIL::Context::make(TNZelvoIL::Context::Values { { "image", ContextValue::string(resourceIdentifier) } });
        } else {
            const auto& part = std::get<Platform::AttributedText>(segment);
            TNSlate::SlateDocument document(TNAttributedStringConverter::richTextDocument(part));
            std::string hash = TNAttributedStringConverter::hash(document);
            node.elementId = "com.dizadivevazezor.typography";
            node.context = TNZelvoIL::Context::make(TNZelvoIL::Context::Values { { "content", ContextValue::slateText(std::move(document), std::move(hash)) } });
        }
        children.push_back(node.identifier);
        data.nodes.emplace(node.identifier, std::move(node));
    }
    data.nodes.emplace(data.rootNodeIdentifier, rootNode(data.rootNodeIdentifier, std::move(children)));
    return data;
}

void PageData::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encode("rootNodeIdentifier", rootNodeIdentifier);
    c.encode("nodes", nodes);
}

void PageContent::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("page", page);
}

namespace {

// The text is written in chunks of about this size, each moved to the output when it is full. A chunk this small
// comes from the heap and is reused; text the size of the page was a fresh mapping from the kernel, every page of
// it faulted in and then copied once more into the output, which is a second such mapping.
constexpr std::size_t chunkSize = 48 * 1024;

// Writes the page as the coding layer would lay it out (members in encode order, maps in key order, nlohmann's
// pretty layout), straight into the text.
class PageWriter {
public:
    PageWriter(std::string& text, Platform::Data& out, Platform::OutputFormatting formatting)
        : text_(&text)
        , out_(out)
        , pretty_(Platform::contains(formatting, Platform::OutputFormatting::prettyPrinted))
    {
    }

    // Moves the text written so far to the output, as bytes (one block copy, not a conversion per character).
    void flush()
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text_->data());
        out_.insert(out_.end(), bytes, bytes + text_->size());
        text_->clear();
    }

    void page(const PageData& page, unsigned indent, const Platform::detail::PathLink* path)
    {
        *text_ += '{';
        bool first = true;
        key("identifier", first, indent + 2);
        Platform::appendJSONString(*text_, page.identifier);
        key("rootNodeIdentifier", first, indent + 2);
        Platform::appendJSONString(*text_, page.rootNodeIdentifier);
        key("nodes", first, indent + 2);
        Platform::detail::PathLink nodesLink { path, "nodes" };
        *text_ += '{';

        // The nodes' texts are written in the order their contexts lie in memory, which is about the order the
        // conversion made them and their values in, and then put in the map's order: taken in key order, which
        // has nothing to do with where they lie, most of the writing went to waiting for their memory. A node that
        // fails to write fails the page where it stands in key order, as if the nodes were written in turn.
        std::vector<const std::pair<const std::string, TNElementNode>*> entries;
        entries.reserve(page.nodes.size());
        for (const auto& entry : page.nodes)
            entries.push_back(&entry);
        std::vector<std::uint32_t> order(entries.size());
        for (std::uint32_t index = 0; index < order.size(); ++index)
            order[index] = index;
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::less<const TNZelvoIL::Context*>()(entries[a]->second.context.get(), entries[b]->second.context.get());
        });
        struct Fragment {
            std::size_t block = 0, offset = 0, length = 0;
            std::exception_ptr error;
        };
        std::vector<Fragment> fragments(entries.size());
        // In blocks of a chunk (a block is full at three quarters, so that a node's text seldom grows it), for the
        // same reason the output is written in chunks.
        std::vector<std::string> blocks;
        std::string* const output = text_;
        for (std::uint32_t index : order) {
            if (blocks.empty() || blocks.back().size() >= chunkSize / 4 * 3) {
                blocks.emplace_back();
                blocks.back().reserve(chunkSize);
            }
            std::string& block = blocks.back();
            const auto& [identifier, node] = *entries[index];
            Platform::detail::PathLink nodeLink { &nodesLink, identifier };
            Fragment& fragment = fragments[index];
            fragment.block = blocks.size() - 1;
            fragment.offset = block.size();
            text_ = &block;
            try {
                this->node(node, indent + 4, &nodeLink);
            } catch (...) {
                block.resize(fragment.offset);
                fragment.error = std::current_exception();
            }
            fragment.length = block.size() - fragment.offset;
        }
        text_ = output;

        // Each node's text goes from its block to the output directly, after its key.
        bool firstNode = true;
        for (std::size_t index = 0; index < entries.size(); ++index) {
            key(entries[index]->first, firstNode, indent + 4);
            const Fragment& fragment = fragments[index];
            if (fragment.error)
                std::rethrow_exception(fragment.error);
            flush();
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(blocks[fragment.block].data()) + fragment.offset;
            out_.insert(out_.end(), bytes, bytes + fragment.length);
        }
        close('}', page.nodes.empty(), indent + 2);
        close('}', false, indent);
    }

private:
    // Starts a member of an object whose members stand `indent` spaces in.
    void key(std::string_view name, bool& first, unsigned indent)
    {
        if (!first)
            *text_ += ',';
        first = false;
        if (pretty_) {
            *text_ += '\n';
            text_->append(indent, ' ');
        }
        Platform::appendJSONString(*text_, name);
        if (pretty_)
            text_->append(": ", 2);
        else
            *text_ += ':';
    }

    // Ends an object or array opened on a line indented by `indent`.
    void close(char bracket, bool empty, unsigned indent)
    {
        if (pretty_ && !empty) {
            *text_ += '\n';
            text_->append(indent, ' ');
        }
        *text_ += bracket;
    }

    void node(const TNElementNode& node, unsigned indent, const Platform::detail::PathLink* path)
    {
        *text_ += '{';
        bool first = true;
        const unsigned inner = indent + 2;
        key("identifier", first, inner);
        Platform::appendJSONString(*text_, node.identifier);
        for (const auto& [name, value] : { std::pair { "parentIdentifier", &node.parentIdentifier }, std::pair { "elementId", &node.elementId }, std::pair { "nodeRef", &node.nodeRef } }) {
            if (*value) {
                key(name, first, inner);
                Platform::appendJSONString(*text_, **value);
            }
        }
        key("context", first, inner);
        Platform::detail::PathLink contextLink { path, "context" };
        (node.context ? node.context : TNZelvoIL::Context::make())->appendJSON(*text_, pretty_, inner, &contextLink);
        key("containers", first, inner);
        *text_ += '{';
        bool firstContainer = true;
        for (const auto& [name, container] : node.containers) {
            key(name, firstContainer, inner + 2);
            this->container(container, inner + 2);
        }
        close('}', node.containers.empty(), inner);
        close('}', false, indent);
    }

    void container(const TNElementContainer& container, unsigned indent)
    {
        *text_ += '{';
        bool first = true;
        key("references", first, indent + 2);
        *text_ += '[';
        bool firstReference = true;
        for (const std::string& reference : container.references) {
            if (!firstReference)
                *text_ += ',';
            firstReference = false;
            if (pretty_) {
                *text_ += '\n';
                text_->append(indent + 4, ' ');
            }
            Platform::appendJSONString(*text_, reference);
        }
        close(']', container.references.empty(), indent + 2);
        if (container.layoutViewExpanded) {
            key("layoutViewExpanded", first, indent + 2);
            *text_ += *container.layoutViewExpanded ? "true" : "false";
        }
        close('}', false, indent);
    }

    std::string* text_;
    Platform::Data& out_;
    bool pretty_;
};

// Room for the whole output up front. Grown by doubling, a page of thousands of nodes moved its text through a
// dozen ever larger blocks, each fresh from the kernel: most of the writing time went to copies and page faults.
// Generous on purpose: pages of a large block that are never written are never touched.
std::size_t expectedSize(const PageData& page, Platform::OutputFormatting formatting)
{
    const bool pretty = Platform::contains(formatting, Platform::OutputFormatting::prettyPrinted);
    return 256 + page.nodes.size() * (pretty ? 2048 : 1024);
}

bool writable(Platform::OutputFormatting formatting)
{
    return formatting == Platform::OutputFormatting::compact || formatting == Platform::OutputFormatting::prettyPrinted;
}

}

Platform::Data encodedPageData(const PageData& page, Platform::OutputFormatting formatting)
{
    if (!writable(formatting))
        return Platform::JSONEncoder { formatting }.encode(page);
    Platform::Data out;
    out.reserve(expectedSize(page, formatting));
    std::string text;
    text.reserve(chunkSize + chunkSize / 2);
    PageWriter writer(text, out, formatting);
    writer.page(page, 0, nullptr);
    writer.flush();
    return out;
}

Platform::Data encodedPageFile(const PageContent& content, Platform::OutputFormatting formatting)
{
    if (!writable(formatting))
        return Platform::JSONEncoder { formatting }.encode(content);
    Platform::Data out;
    out.reserve(expectedSize(content.page, formatting));
    std::string text;
    text.reserve(chunkSize + chunkSize / 2);
    const bool pretty = formatting == Platform::OutputFormatting::prettyPrinted;
    text += pretty ? "{\n  \"page\": " : "{\"page\":";
    Platform::detail::PathLink pageLink { nullptr, "page" };
    PageWriter writer(text, out, formatting);
    writer.page(content.page, pretty ? 2 : 0, &pageLink);
    text += pretty ? "\n}" : "}";
    writer.flush();
    return out;
}

}
