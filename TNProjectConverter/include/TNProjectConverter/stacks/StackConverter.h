#pragma once

// Reading stacks archives (a page's, a copied selection's) and turning a prepared stacks node tree into
// element nodes.

#include "TNProjectConverter/stacks/TNElementNode.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"

#include "Platform/CodingError.h"
#include "Platform/Data.h"
#include "Platform/Forward.h"
#include "Platform/URL.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNProjectConverter {

class StackConverter {
public:
    /// The eighteen archived names of stacks archives, in registration order.
    static const std::vector<std::string>& stackClassNames();
    /// Maps the eighteen names on this unarchiver only; returns it.
    static Platform::KeyedUnarchiver& mapStackClasses(Platform::KeyedUnarchiver& unarchiver);
    /// The classes a secure read of stacks data admits: the table's and the platform values their archives
    /// hold (collections, strings, numbers, dates, URLs, data, colours, styled text, images).
    static const std::vector<std::string>& admittedClasses();

    /// The nodes without partial nodes, containers (top nodes included) and text nodes, in order.
    static std::vector<std::shared_ptr<ZelvoYHNode>> convertibleNodes(const std::vector<std::shared_ptr<ZelvoYHNode>>& nodes);

    /// A page's stacks archive read into its top node: "stacks3properties", "partials" and "partial" are
    /// decoded and dropped, then "stacks3root". Site images resolve through a copy of `context`'s table (a
    /// resolver inside the archive changes only that copy). Absent when the root is missing or of another
    /// class. Throws Platform::DecodingError, its path inside the archive, for bytes that are no keyed
    /// archive, a cycle, nesting past the unarchiver's limit, or a node listed in two places.
    static std::shared_ptr<ZelvoYHTopNode> readTopNode(const Platform::Data& stacksData, const StacksDecodingContext& context = {});
    static Platform::Task<std::shared_ptr<ZelvoYHTopNode>> unarchiveTopNode(Platform::Data stacksData, StacksDecodingContext context = {});
    /// Throws Platform::DecodingError (dataCorrupted, its path `at` followed by the children's indices) when a
    /// node of the tree is reached twice.
    static void checkNodeTree(const ZelvoYHNode& top, const Platform::CodingPath& at);

    /// Below this many nodes the attribute steps run inline on the caller's task; the pool does not pay (the
    /// settingsSteps benchmark on six cores: inline two to four times faster up to 512 nodes, ahead at 1 024, even
    /// at 2 048, pooled 1.4 times faster from 4 096 on).
    static constexpr std::size_t inlineSettingsThreshold = 2048;
    /// Runs every node's attribute step once (a node listed twice too): on the shared pool in batches, or
    /// inline below `inlineBelow` nodes. The results are the same either way.
    static Platform::Task<void> buildSettingsContexts(std::vector<std::shared_ptr<ZelvoYHNode>> nodes, std::size_t inlineBelow = inlineSettingsThreshold);
    static void buildSettingsContextsInline(const std::vector<std::shared_ptr<ZelvoYHNode>>& nodes);

    /// Element nodes of a prepared tree: `first`, then convertibleNodes of its descendants, each converted,
    /// kept by uid (a later node of the same uid replaces an earlier one), container references pruned to
    /// the kept nodes. Runs buildElementContext on `first` first.
    struct NodeTree {
        std::string rootNodeIdentifier;
        std::map<std::string, TNElementNode> nodes;
    };
    static NodeTree convertNodeTree(ZelvoYHNode& first, TNZProject::SiteResources* siteResources, const TNZProject::Resource& folder,
        const std::vector<std::shared_ptr<TNZProject::Resource>>& resources, UntitledSVGCounter& svgCounter);

    struct ConvertedElementInfo {
        /// The pretty JSON of the page data of the converted nodes.
        Platform::Data nodeData;
        std::string rootNodeIdentifier;
        std::map<std::string, Platform::URL> images;
    };
    /// Copied stacks (a keyed archive of a list of nodes) with their images (a keyed archive of a
    /// dictionary of file URLs): the first node and its convertible descendants as element nodes. No result
    /// for data that is no archive of a non-empty list of nodes; image data that does not read gives an
    /// empty image map. Touches no site resources.
    static Platform::Task<std::optional<ConvertedElementInfo>> unarchivePasteboardData(Platform::Data stacksData, std::optional<Platform::Data> imageData);
};

}
