#pragma once

#include <Platform/URL.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace TNZelvoExtensions {

class TNResource;

/// One resized image to publish: a resource by identifier and a size in pixels (512 when absent).
struct TNExportResource {
    std::string resourceId;
    std::optional<int> maxSize;

    int size() const { return maxSize.value_or(512); }
};

/// The same request as a plain record, for callers.
struct ResourceRequest {
    std::string resourceId;
    std::optional<int> maxSize;
};

/// A batch in which some requests failed; names them.
class ExportError : public std::runtime_error {
public:
    ExportError(std::vector<std::string> failedIdentifiers, const std::string& message)
        : std::runtime_error(message)
        , failedIdentifiers(std::move(failedIdentifiers))
    {
    }
    std::vector<std::string> failedIdentifiers;
};

/// Writes the resized images of a site's resources.
class TNExporterResources {
public:
    static std::shared_ptr<TNExporterResources> shared();
    static void setShared(std::shared_ptr<TNExporterResources> exporter);
    virtual ~TNExporterResources() = default;

    /// Runs every request, at most one per core at a time (each holds a decoded picture), and blocks until
    /// all are done. An identifier not in `resources` is skipped. Each failure prints "Error exporting
    /// resource" with its error; afterwards one ExportError names the failed identifiers. Nothing happens
    /// without a list. Must not be called from a pool thread (std::logic_error).
    virtual void exportResources(const std::optional<std::vector<TNExportResource>>& requests,
        const std::map<std::string, std::shared_ptr<TNResource>>& resources, const Platform::URL& to);
    /// One request: a folder exports its first non-folder child. Throws TNResource::exportResource's errors.
    virtual void exportRequest(const TNResource& resource, const TNExportResource& request, const Platform::URL& to);
};

}
