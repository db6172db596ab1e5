// Resource-database bytes through the legacy class table, then the folder tree built from the outline
// (children loaded, parents assigned, wrappers attached by token), flattened into the new resource tree and
// written as JSON. A shared subtree must be refused before any walk; everything else must convert.
//
//     cmake --preset fuzz && cmake --build --preset fuzz --target ResourceDatabaseFuzz
//     /usr/bin/python3 TNProjectConverter/tests/fixtures/legacy_fixtures.py /tmp/rdb-seeds rdb_outline rdb_hostile
//     build/fuzz/bin/ResourceDatabaseFuzz -max_total_time=600 <corpus folder> /tmp/rdb-seeds

#include "TNProjectConverter/archives/TNLegacySourceListNode.h"
#include "TNProjectConverter/project/LegacyFolders.h"
#include "TNProjectConverter/project/SiteResources.h"

#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

using namespace TNProjectConverter;

std::shared_ptr<TNLegacySourceListNode> outline(const Platform::Data& bytes)
{
    static const std::vector<std::string> classes { "TNSourceListNode", "TNSiteFolder", "TNSiteResource", "NSArray", "NSString", "NSURL", "NSDate", "NSNumber" };
    Platform::KeyedUnarchiver unarchiver(bytes);
    unarchiver.setClass<TNLegacySourceListNode>(TNLegacySourceListNode::archivedName);
    unarchiver.setClass<TNSiteFolder>(TNSiteFolder::archivedName);
    unarchiver.setClass<TNSiteResource>(TNSiteResource::archivedName);
    auto top = unarchiver.decodeTopLevelObject("root", classes);
    return top ? Platform::instanceOf<TNLegacySourceListNode>(*top) : nullptr;
}

// Every file token names content made from the token itself, so equal tokens make equal files.
void collectTokens(const TNSiteFolder& folder, std::map<std::string, std::shared_ptr<Platform::FileWrapper>>& wrappers)
{
    if (folder.children) {
        for (const auto& child : *folder.children)
            collectTokens(*child, wrappers);
    }
    for (const auto& item : folder.items) {
        if (item->fileToken && !wrappers.count(*item->fileToken))
            wrappers[*item->fileToken] = Platform::FileWrapper::regularFile(Platform::dataFromString(*item->fileToken));
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::shared_ptr<TNLegacySourceListNode> top;
    try {
        top = outline(Platform::Data(data, data + size));
    } catch (const Platform::DecodingError&) {
        return 0;
    }
    if (!top)
        return 0;

    TNSiteFolder root;
    root.name = "Resources";
    try {
        root.loadChildren(*top);
    } catch (const LegacyTreeError&) {
        return 0;
    }
    root.assignParentIdentifiers();
    std::map<std::string, std::shared_ptr<Platform::FileWrapper>> wrappers;
    collectTokens(root, wrappers);
    root.attachWrappers(wrappers);

    // A loaded tree holds each folder once, so the walks see each folder once.
    auto folders = root.allFolders();
    if (std::set<const TNSiteFolder*>(folders.begin(), folders.end()).size() != folders.size())
        std::abort();

    TNZProject::SiteResources tree;
    auto records = root.flattenedResources();
    tree.root = records.front()->identifier;
    tree.store(records.front());
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (!tree.add(records[i], records[i]->parentIdentifier))
            std::abort(); // every record below the root has its parent
        if (!records[i]->packageFileName().empty() && records[i]->packageFileName().find('/') != std::string::npos)
            std::abort(); // a package file name is one component
    }
    tree.removeEmptyFolders();
    std::string json = Platform::JSONEncoder {}.encodeToString(tree);
    Platform::JSON::parse(json);
    return 0;
}
