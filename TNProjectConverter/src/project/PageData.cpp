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
            Platform::JSON document = TNAttributedStringConverter::richTextDocument(part);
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

}
