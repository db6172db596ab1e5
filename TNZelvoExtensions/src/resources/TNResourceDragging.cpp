// Dragging resources out: the pasteboard writer with its file promise, and writing a resource as files.
#include "TNZelvoExtensions/TNResourceDragging.h"

#include "TNZelvoExtensions/PasteboardTypes.h"

#include <Platform/Diagnostics.h>
#include <Platform/FileWrapper.h>
#include <Platform/OperationQueue.h>
#include <Platform/Pasteboard.h>
#include <Platform/UTType.h>

#include <filesystem>
#include <system_error>

namespace TNZelvoExtensions {

// Creates the queue on the first call. The lock makes callers who arrive together share one queue,
// and the returned pointer keeps that queue alive even if setFilePromiseQueue() puts another in
// its place meanwhile.
std::shared_ptr<Platform::OperationQueue> TNResource::filePromiseQueue()
{
    std::lock_guard lock(filePromiseQueueLock_);
    if (!filePromiseQueue_) {
        filePromiseQueue_ = std::make_shared<Platform::OperationQueue>();
        filePromiseQueue_->setQualityOfService(Platform::QualityOfService::userInitiated);
    }
    return filePromiseQueue_;
}

// Later promises use the new queue, while work already handed to the old one stays there. A null
// queue makes the next filePromiseQueue() call create a default one again.
void TNResource::setFilePromiseQueue(std::shared_ptr<Platform::OperationQueue> queue)
{
    std::lock_guard lock(filePromiseQueueLock_);
    filePromiseQueue_ = std::move(queue);
}

std::string TNResource::promisedFileName() const
{
    // The receiver and write(to:) put the file at folder + name: a name must not reach another folder.
    std::string component = name();
    // Replacing the separators keeps the name readable and in one piece: "a/b.png" becomes
    // "a-b.png".
    for (char& c : component) {
        if (c == '/' || c == '\0')
            c = '-';
    }
    // These names hold no character to replace, yet they stand for no file or for a folder itself,
    // so the only answer is to throw. A name of "/" has already become "-" here and passes.
    if (component.empty() || component == "." || component == "..")
        throw std::filesystem::filesystem_error("the resource's name is no file name", std::filesystem::path(component),
            std::make_error_code(std::errc::invalid_argument));
    return component;
}

void TNResource::write(const Platform::URL& to) const
{
    if (kind != SiteResourceKind::folder && kind != SiteResourceKind::smartFolder) {
        // Without content there is no file to give: say so rather than report a write that never happened.
        if (!wrapper_)
            throw ResourceError(ResourceError::Kind::missingFileWrapper);
        wrapper_->write(to);
        return;
    }
    // A smart folder's poster is its content too, but the folder is what is dragged: writing the poster
    // first would take the folder's place.
    std::error_code error;
    auto path = to.fileSystemPath();
    // create_directory() returns false without an error when the folder is already there. That
    // case is reported as file_exists, so a dragged folder is never merged into an existing one.
    if (!std::filesystem::create_directory(path, error) || error)
        throw std::filesystem::filesystem_error("cannot make the folder", path, error ? error : std::make_error_code(std::errc::file_exists));
    // Subfolders recurse through the same method, and each child's name is reduced to one
    // component first. A child that throws ends the loop, and what was written before it stays on
    // disk.
    for (const auto& child : children_)
        child->write(to.appendingPathComponent(child->promisedFileName()));
}

std::shared_ptr<TNResource::PromiseProvider> TNResource::pasteboardWriter()
{
    return std::make_shared<PromiseProvider>(self());
}

TNResource::PromiseProvider::PromiseProvider(ResourcePtr resource)
    : resource_(std::move(resource))
{
}

std::string TNResource::PromiseProvider::fileType() const
{
    return Platform::UTType::jpeg().identifier();
}

std::string TNResource::PromiseProvider::fileName() const
{
    return resource_->promisedFileName();
}

std::vector<std::string> TNResource::PromiseProvider::writableTypes() const
{
    return { std::string(promisedFileType), std::string(PasteboardType::tnSiteResource), std::string(Platform::Pasteboard::string) };
}

// Answers for each type in writableTypes(): our own type carries the identifier, plain text the
// name, and the promise type the type of the file to come. Other types give nothing, which
// writeTo() skips.
std::optional<Platform::Data> TNResource::PromiseProvider::pasteboardPropertyList(std::string_view type) const
{
    if (type == PasteboardType::tnSiteResource)
        return Platform::dataFromString(resource_->identifier);
    if (type == Platform::Pasteboard::string)
        return Platform::dataFromString(resource_->name());
    if (type == promisedFileType)
        return Platform::dataFromString(fileType());
    return std::nullopt;
}

void TNResource::PromiseProvider::writeTo(Platform::Pasteboard& pasteboard) const
{
    pasteboard.clearContents();
    for (const auto& type : writableTypes()) {
        if (auto value = pasteboardPropertyList(type))
            pasteboard.setData(std::move(*value), type);
    }
}

// The file is written on the resource's promise queue and the reader is called on readerQueue. The
// closure holds the resource itself, so the write does not depend on this provider still being
// there.
void TNResource::PromiseProvider::receivePromisedFile(const Platform::URL& destination, std::shared_ptr<Platform::Executor> readerQueue, Reader reader)
{
    resource_->filePromiseQueue()->execute([resource = resource_, destination, readerQueue, reader = std::move(reader)] {
        std::optional<Platform::URL> written;
        std::exception_ptr error;
        try {
            auto file = destination.appendingPathComponent(resource->promisedFileName());
            resource->write(file);
            // Set only once the write has returned, so the reader gets either a finished file's
            // URL or an error, not both.
            written = file;
        } catch (const std::exception& failure) {
            Platform::printLine(std::string("Error writing promised file: ") + failure.what());
            error = std::current_exception();
        }
        readerQueue->execute([reader, written, error] { reader(written, error); });
    });
}

}
