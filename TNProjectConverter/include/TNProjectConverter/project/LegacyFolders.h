#pragma once

// The older application's site folders and files (archived as "TNSiteFolder" and "TNSiteResource"), the tree
// the reader builds from its source-list outline, and their conversion into the new resource records.

#include "TNProjectConverter/project/SiteResources.h"

#include "Platform/KeyedUnarchiver.h"

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace TNProjectConverter {

class TNLegacySourceListNode;
class TNSiteResource;

/// An outline that names one node or folder from two places (a shared subtree): refused, since walking it
/// would repeat the subtree (exponentially along a chain). `path` names the second place inside the outline.
class LegacyTreeError : public std::runtime_error {
public:
    explicit LegacyTreeError(std::string path)
        : std::runtime_error("The resource outline reaches one entry from two places, at " + path)
        , path(std::move(path))
    {
    }
    std::string path;
};

class TNSiteFolder : public Platform::KeyedCodable {
public:
    static constexpr const char* archivedName = "TNSiteFolder";

    /// A new empty folder: a fresh identifier, "Untitled Folder", no children, no items.
    TNSiteFolder();

    std::string identifier;
    std::optional<std::string> parentIdentifier;
    std::string name = "Untitled Folder";
    std::optional<std::vector<std::shared_ptr<TNSiteFolder>>> children;
    std::vector<std::shared_ptr<TNSiteResource>> items;

    /// Replaces children and items from the outline node's children (folders loaded first, recursively).
    /// Throws LegacyTreeError for an outline that reaches a node or folder twice.
    TNSiteFolder& loadChildren(const TNLegacySourceListNode& node);
    void assignParentIdentifiers();
    /// Sets each item's wrapper from its file token (none when the map lacks it); items without a token keep theirs.
    void attachWrappers(const std::map<std::string, std::shared_ptr<Platform::FileWrapper>>& wrappers);

    /// This folder's record, its sub-folders' subtrees in order, then its items.
    std::vector<std::shared_ptr<TNZProject::Resource>> flattenedResources() const;
    /// This folder, then each sub-folder's allFolders, depth first (not owned: the tree holds them).
    std::vector<const TNSiteFolder*> allFolders() const;

    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, "NSObject" }; }
};

class TNSiteResource : public Platform::KeyedCodable {
public:
    static constexpr const char* archivedName = "TNSiteResource";

    std::shared_ptr<Platform::FileWrapper> wrapper;
    std::string identifier;
    std::optional<std::string> parentIdentifier;
    std::optional<std::string> name;
    std::optional<std::string> fileToken;
    std::optional<Platform::URL> publishedURL;
    std::optional<Platform::Date> publishedDate;
    std::optional<bool> isRemoteResource;
    std::optional<Platform::Date> timeStamp;
    std::optional<std::string> fullPath;
    std::optional<Platform::URL> originalURL;

    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, "NSObject" }; }
};

namespace TNZProject {
/// The record of a legacy folder: kind folder, its identifier, parent and name, stamped now.
std::shared_ptr<Resource> resourceFromLegacyFolder(const TNSiteFolder& folder);
/// The record of a legacy file: see the conversion rules (remote images, extensions guessed from content).
std::shared_ptr<Resource> resourceFromLegacyResource(const TNSiteResource& resource);
}

/// The file extension the content implies (an image type's preferred extension, else "svg" or "pdf" from the
/// first 512 bytes), or none.
std::optional<std::string> contentFileExtension(const Platform::FileWrapper* wrapper);

}
