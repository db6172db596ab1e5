#pragma once

// A page's node tree as its page file writes it: {"page": {"identifier", "rootNodeIdentifier", "nodes"}}.

#include "TNProjectConverter/stacks/TNElementNode.h"

#include "Platform/Data.h"
#include "Platform/JSONCoding.h"

#include <map>
#include <string>
#include <string_view>

namespace Platform {
class AttributedText;
}

namespace TNProjectConverter::TNZProject {

class CustomComponents;
class Resource;
class SiteResources;

struct PageData {
    static constexpr const char* galleryElementId = "com.dizadivevazezor.gallery";

    std::string identifier;
    std::string rootNodeIdentifier;
    std::map<std::string, TNElementNode> nodes;

    /// The root node alone (its "content" container empty). Draws the page-data and root identifiers.
    static PageData empty();
    /// The root and one gallery node showing the album folder `resourcesFolderIdentifier`.
    static PageData gallery(const std::string& resourcesFolderIdentifier);
    /// The root node every tree has: the root element, a new empty context, "content" listing `children`
    /// and expanded.
    static TNElementNode rootNode(std::string identifier, std::vector<std::string> children);
    /// The root and one node placing a new component made from the page's HTML, registered in `store`.
    static PageData customComponentPage(std::string_view html, const std::string& title, CustomComponents& store);
    /// The root and, per segment of `text` split at its text attachments, a typography node (the segment's
    /// rich text) or an image node (the attachment's file added under `pageResourcesFolder`, else its
    /// stored resource identifier, else "").
    static PageData styledText(const Platform::AttributedText& text, SiteResources& siteResources, const Resource& pageResourcesFolder);

    void encode(Platform::Encoder&) const;
};

struct PageContent {
    PageData page;
    void encode(Platform::Encoder&) const;
};

/// The text JSONEncoder gives for a page (its data, or its whole file) with `formatting`, to the byte,
/// written straight from the nodes: a page of thousands of nodes is never built as one JSON tree (only each
/// node's context is, one at a time). Options beyond pretty-printing go through JSONEncoder. Throws
/// EncodingError as JSONEncoder does.
Platform::Data encodedPageData(const PageData&, Platform::OutputFormatting);
Platform::Data encodedPageFile(const PageContent&, Platform::OutputFormatting);

}
