#pragma once

#include <Platform/PassthroughSubject.h>

#include <memory>
#include <vector>

namespace TNZelvoExtensions {

class TNResource;

/// The four library-wide subjects that every resource of one library shares (`TNResources::ResourcePublishers`).
/// Copies refer to the same subjects. Deliveries run synchronously on the sending thread.
struct TNResourcePublishers {
    using Resources = std::vector<std::shared_ptr<TNResource>>;

    /// Attached resources: the attached one followed by all its descendants.
    std::shared_ptr<Platform::PassthroughSubject<Resources>> resourcesAdded = std::make_shared<Platform::PassthroughSubject<Resources>>();
    /// Detached resources: the detached one followed by all its descendants.
    std::shared_ptr<Platform::PassthroughSubject<Resources>> resourcesRemoved = std::make_shared<Platform::PassthroughSubject<Resources>>();
    /// A resource's name, children or content changed.
    std::shared_ptr<Platform::PassthroughSubject<std::shared_ptr<TNResource>>> resourceChanged
        = std::make_shared<Platform::PassthroughSubject<std::shared_ptr<TNResource>>>();
    /// The content that pictures are made from changed.
    std::shared_ptr<Platform::PassthroughSubject<std::shared_ptr<TNResource>>> resourceImageChanged
        = std::make_shared<Platform::PassthroughSubject<std::shared_ptr<TNResource>>>();

    bool operator==(const TNResourcePublishers& other) const { return resourcesAdded == other.resourcesAdded; }
};

}
