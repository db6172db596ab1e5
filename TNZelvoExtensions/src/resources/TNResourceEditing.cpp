// Editing a resource's content in another application, and replacing the content from bytes.
#include "TNZelvoExtensions/TNResource.h"

#include "files/NewFile.h"
#include "TNZelvoExtensions/FileMonitor.h"
#include "TNZelvoExtensions/TNFontInfo.h"
#include "TNZelvoExtensions/TNResourceImages.h"
#include "TNZelvoExtensions/VolatileFileURL.h"

#include <Platform/FileWrapper.h>
#include <Platform/MainExecutor.h>
#include <Platform/TaskHandle.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace TNZelvoExtensions {

namespace {

// The editable copy's file name: the name with the web-safe extension appended (also when it ends in it
// already), reduced to one path component so the copy stays inside its private folder.
std::string editingFileName(std::string name, const std::string& extension)
{
    for (char& c : name) {
        if (c == '/' || c == '\0')
            c = '-';
    }
    std::string filename = name;
    if (!extension.empty() && extension.find('/') == std::string::npos && extension.find('\0') == std::string::npos)
        filename += "." + extension;
    if (filename.empty() || filename == "." || filename == "..")
        filename = "resource";
    return filename;
}

// What the watcher's queue knows of the saves: the last bytes seen (the watcher also reports the file as
// it was when watching began, and again after a rename-over) and how many saves were numbered.
struct EditDeliveries {
    std::mutex mutex;
    Platform::Data lastBytes;
    std::uint64_t numbered = 0;
};

}

Platform::Task<void> TNResource::removeFromImageCaches()
{
    const Children removed { self() };
    iconCache().removeAll(removed);
    thumbnailCache().removeAll(removed);
    largeThumbnailCache().removeAll(removed);
    co_await dynamicSizeCache().removeAll(removed);
}

void TNResource::monitorForExternalEditing()
{
    if (fileMonitor)
        return;
    std::exception_ptr unreadable;
    auto bytes = wrapperFileContent(unreadable);
    if (!bytes)
        return;
    auto extension = webSafeExt();
    if (!extension)
        return;
    std::shared_ptr<VolatileFileURL> copy;
    try {
        copy = std::make_shared<VolatileFileURL>(editingFileName(name(), *extension));
    } catch (...) {
        return;
    }
    // A copy that could not be written would hand the other application nothing, or a part.
    if (!writeNewFile(copy->url().fileSystemPath(), *bytes, 0644))
        return;
    editingFileURL = copy;

    auto monitor = TNZelvoExtensions::fileMonitor(copy->url());
    if (!monitor)
        return;
    auto deliveries = std::make_shared<EditDeliveries>();
    deliveries->lastBytes = *bytes;
    std::weak_ptr<TNResource> weakSelf = weak_from_this();
    // Both handlers run on the watcher's queue and only post to the main executor: the resource is changed
    // there, and is never released on the watcher's queue (its watcher would then end inside a delivery).
    fileMonitor = monitor->onChange(
        [weakSelf, deliveries](const Platform::Data& data) {
            std::uint64_t number;
            {
                std::lock_guard lock(deliveries->mutex);
                if (data == deliveries->lastBytes)
                    return;
                deliveries->lastBytes = data;
                number = ++deliveries->numbered;
            }
            auto main = Platform::installedMainExecutor();
            if (!main)
                return;
            main->execute([weakSelf, data, number] {
                if (auto resource = weakSelf.lock())
                    resource->applyEdit(data, number);
            });
        },
        [weakSelf, weakCopy = std::weak_ptr<VolatileFileURL>(copy)] {
            auto main = Platform::installedMainExecutor();
            if (!main)
                return;
            main->execute([weakSelf, weakCopy] {
                auto resource = weakSelf.lock();
                auto copy = weakCopy.lock();
                // A later start of editing made its own copy: this end is not its end.
                if (!resource || !copy || resource->editingFileURL != copy)
                    return;
                resource->fileMonitor.reset();
                resource->editingFileURL.reset();
            });
        });
}

void TNResource::applyEdit(Platform::Data bytes, std::uint64_t number)
{
    (void)Platform::spawn([](ResourcePtr resource, Platform::Data bytes, std::uint64_t number) -> Platform::Task<void> {
        co_await resource->removeFromImageCaches();
        co_await Platform::resumeOn(Platform::mainExecutor());
        // Saves race through the caches; one that arrives after a later save has landed is older content.
        if (number <= resource->appliedEdit_)
            co_return;
        resource->appliedEdit_ = number;
        resource->updateResourceWrapperData(std::move(bytes));
    }(self(), std::move(bytes), number));
}

Platform::Task<void> TNResource::replaceContent(Platform::Data bytes)
{
    auto keep = self();
    co_await removeFromImageCaches();
    co_await Platform::resumeOn(Platform::mainExecutor());
    updateResourceWrapperData(std::move(bytes));
}

void TNResource::replaceContent(Platform::Data bytes, std::function<void()> completion)
{
    (void)Platform::spawn([](ResourcePtr resource, Platform::Data bytes, std::function<void()> done) -> Platform::Task<void> {
        co_await resource->replaceContent(std::move(bytes));
        // The awaited task ended on the main executor, but this one resumes on its own.
        co_await Platform::resumeOn(Platform::mainExecutor());
        if (done)
            done();
    }(self(), std::move(bytes), std::move(completion)));
}

void TNResource::updateResourceWrapperData(Platform::Data bytes)
{
    invalidateContentInfo();
    auto wrapper = Platform::FileWrapper::regularFile(std::move(bytes));
    wrapper->setPreferredFilename(preferredFilename());
    setWrapper(std::move(wrapper));
    wrapperIsDirty = true;
    resetCacheBustingString();
    deriveContentDescriptions();
    outlineViewCachedIcon.reset();
    if (publishers_) {
        publishers_->resourceChanged->send(self());
        publishers_->resourceImageChanged->send(self());
    }
    setIsLoading(false);
}

}
