#pragma once

// A page's node tree as its page file writes it: {"page": {"identifier", "rootNodeIdentifier", "nodes"}}.

#include "TNProjectConverter/stacks/TNElementNode.h"

#include <map>
#include <string>

namespace TNProjectConverter::TNZProject {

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

    void encode(Platform::Encoder&) const;
};

struct PageContent {
    PageData page;
    void encode(Platform::Encoder&) const;
};

}
