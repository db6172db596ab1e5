#pragma once

// The resources of a legacy package: the resource folders of its "Resources" folder, and the site folder
// tree of the resource database in its root record, with each site file's wrapper attached.

#include "TNProjectConverter/records/Sandwich.h"

#include "Platform/Image.h"
#include "Platform/URL.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class FileWrapper;
}

namespace TNProjectConverter {

class TNSiteFolder;

namespace TN8Project {

/// One resource folder: its record and the file its record names first. Equal and hashed by `id`
/// (canonically), ordered by `title`.
struct Resource {
    /// The folder's name, or a fresh UUID text for a folder without one.
    std::string id;
    std::shared_ptr<Platform::FileWrapper> wrapper;
    Sandwich sandwich;
    std::shared_ptr<Platform::FileWrapper> resourceWrapper;

    /// Throws ProjectError (noFileWrappers, invalidContentsPlistFile, invalidProjectFile) naming `entry`, or
    /// the decoder's error for a record that does not decode.
    static Resource read(std::shared_ptr<Platform::FileWrapper> folder, std::string entry = {});

    /// The file's name, else "NO FILENAME".
    std::string title() const;
    /// The file decoded as a picture, each time anew: absent for a file that is no regular file, no picture
    /// the image library's trusted loaders read, or one of more than `maximumImagePixels` pixels.
    std::optional<Platform::Image> image() const;
    static constexpr std::int64_t maximumImagePixels = 100'000'000;

    bool operator==(const Resource& other) const;
    bool operator<(const Resource& other) const;
    std::size_t hashValue() const;
};

/// The package's resource folder and the resources its record lists.
struct Resources {
    std::shared_ptr<Platform::FileWrapper> wrapper;
    Sandwich sandwich;
    std::optional<std::vector<Resource>> resources;

    /// Throws ProjectError (noFileWrappers, invalidContentsPlistFile) or the decoder's error; a listed
    /// folder that is missing or does not read is left out.
    static Resources read(std::shared_ptr<Platform::FileWrapper> folder, std::string entry = "Resources");
};

/// The resources of the package's "Resources" folder (else "resources"); none without either.
std::vector<Resource> readResources(const Platform::FileWrapper& package);

/// Where file references may lead. A referenced file is read only when it is a regular file (not a link)
/// inside one of these folders; the package's own folder is always allowed.
struct ReferenceAccess {
    std::vector<std::filesystem::path> allowedFolders;
};

/// The site folder tree of the resource database, named "Resources", with parent identifiers and wrappers
/// (legacy resources by id, then file references by identifier). Never fails: a database that is missing,
/// does not read or is refused gives a fresh empty root, and a database that is there but unusable is
/// reported in one diagnostics line.
std::shared_ptr<TNSiteFolder> readResourceDatabase(const Sandwich& root, const std::vector<Resource>& resources, const Platform::URL& documentURL,
    const ReferenceAccess& access = {});

}

}

template <>
struct std::hash<TNProjectConverter::TN8Project::Resource> {
    std::size_t operator()(const TNProjectConverter::TN8Project::Resource& resource) const noexcept { return resource.hashValue(); }
};
