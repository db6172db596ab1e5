#pragma once

#include "TNZelvoExtensions/FilePromise.h"
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/Data.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class Pasteboard;
}

namespace TNZelvoExtensions {

/// The pasteboard writer of a dragged resource: the resource's identifier and name are there at once, the
/// file only when a receiver asks for it. Holds the resource for the life of the drag.
class TNResource::PromiseProvider final : public FilePromise {
public:
    /// The entry that announces the promised file; its value is the file's type identifier.
    static constexpr std::string_view promisedFileType = "com.dizadivevazezor.tavrin.promised-file-type";

    explicit PromiseProvider(ResourcePtr resource);

    const ResourcePtr& resource() const { return resource_; }
    /// The JPEG type, whatever the resource holds.
    std::string fileType() const override;
    /// The name the receiver gives the file: the resource's promisedFileName.
    std::string fileName() const;
    /// The promise's own entry, then the resource identifier's type and plain text.
    std::vector<std::string> writableTypes() const;
    /// The identifier for the resource identifier's type, the name for plain text, the file type for the
    /// promise's entry; none for any other type.
    std::optional<Platform::Data> pasteboardPropertyList(std::string_view type) const;
    /// Puts every writable type with a value on the pasteboard (after clearing it); writes no file.
    void writeTo(Platform::Pasteboard& pasteboard) const;

    /// Writes the resource into `destination` under fileName() on the resource's filePromiseQueue. A failed
    /// write prints one line with the error and reaches `reader` as the error.
    void receivePromisedFile(const Platform::URL& destination, std::shared_ptr<Platform::Executor> readerQueue, Reader reader) override;

private:
    ResourcePtr resource_;
};

}
