#pragma once

#include <Platform/URL.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform {
class Executor;
}

namespace TNZelvoExtensions {

/// A file its sender writes only when a receiver asks for it: a resource dragged to another application, or
/// a file dragged in. The interface's drag binding wraps the toolkit's own promises in it.
class FilePromise {
public:
    /// Gets the written file, or the error of a failed write; exactly one of them is set.
    using Reader = std::function<void(std::optional<Platform::URL> file, std::exception_ptr error)>;

    virtual ~FilePromise() = default;

    /// The type identifier announced for the file.
    virtual std::string fileType() const = 0;
    /// Asks the sender to write the file into the existing folder `destination`. The sender writes on its
    /// own queue and hands the outcome to `reader` on `readerQueue`, once. Returns at once.
    virtual void receivePromisedFile(const Platform::URL& destination, std::shared_ptr<Platform::Executor> readerQueue, Reader reader) = 0;
};

}
