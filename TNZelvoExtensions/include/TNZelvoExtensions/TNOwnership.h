#pragma once

#include "TNZelvoExtensions/TNGenericNode.h"

#include <memory>
#include <string>
#include <vector>

namespace TNZelvoExtensions {

class TNResource;
class TNResources;

/// An owner of a resource library: through it the host edits a library without knowing whether its owner
/// writes (a source pack, a site) or refuses (a published pack).
class TNResourcesOwnership {
public:
    virtual ~TNResourcesOwnership() = default;

    virtual void restoreResourceWrappers() = 0;
    virtual void writeResourceFiles(const std::vector<std::shared_ptr<TNResource>>& resources) = 0;
    virtual void writeResourcesMetadata() = 0;
    virtual void removeResourceFiles(const std::vector<std::shared_ptr<TNResource>>& resources) = 0;
    virtual std::shared_ptr<TNResources> resources() const = 0;
    /// Null when the library has no resource with the identifier.
    virtual std::shared_ptr<TNResource> resource(const std::string& identifier) const = 0;
    virtual bool canEditResources() const = 0;
};

/// An owner of prefab templates.
class TNPrefabOwnership {
public:
    virtual ~TNPrefabOwnership() = default;

    virtual void writePrefabsJSON() = 0;
    virtual void removePrefabFiles(const std::vector<TNGenericNode<TNGenericItem>::NodePtr>& nodes) = 0;
    virtual bool canEditPrefabs() const = 0;
};

}
