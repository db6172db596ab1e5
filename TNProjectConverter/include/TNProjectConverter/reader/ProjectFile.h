#pragma once

// A legacy project package in memory, as the reader returns it.

#include "TNProjectConverter/reader/Page.h"
#include "TNProjectConverter/reader/Resources.h"
#include "TNProjectConverter/records/Sandwich.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class FileWrapper;
}

namespace TNProjectConverter {

class TNSiteFolder;
class ZelvoYHPartial;

namespace TN8Project {

/// The stacks plug-in's shared folder: its record and its plain partials ordered by title. Equal by `id`.
struct StacksData {
    std::string id;
    std::shared_ptr<Platform::FileWrapper> wrapper;
    Sandwich sandwich;
    std::optional<std::vector<std::shared_ptr<ZelvoYHPartial>>> partials;

    bool operator==(const StacksData& other) const { return id == other.id; }
};

/// Copies share the wrappers, pages, folders and partials they hold.
struct File {
    std::shared_ptr<Platform::FileWrapper> wrapper;
    Sandwich sandwich;
    Sandwich defaultAttributesSandwich;
    /// The top-level pages; deeper ones hang below them.
    std::vector<std::shared_ptr<Page>> pages;
    std::vector<Resource> resources;
    std::shared_ptr<TNSiteFolder> rootResource;
    std::shared_ptr<Platform::FileWrapper> sharedPluginDataWrapper;
    std::optional<StacksData> sharedStacksPluginData;
    std::optional<std::vector<std::string>> usedImageFilenames;

    /// The shared stacks data's partials; absent without that data.
    std::optional<std::vector<std::shared_ptr<ZelvoYHPartial>>> partials() const
    {
        if (!sharedStacksPluginData)
            return std::nullopt;
        return sharedStacksPluginData->partials;
    }
};

}

}
