#include "TNProjectConverter/project/PageData.h"

#include "TNProjectConverter/project/Identifiers.h"

#include "TNZelvoIL/Context.h"

#include "Platform/JSONCoding.h"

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
