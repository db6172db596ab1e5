// Resized images of resources for publishing.
#include "TNZelvoExtensions/ImageProcessing.h"
#include "TNZelvoExtensions/StringHelpers.h"
#include "TNZelvoExtensions/TNExporterResources.h"
#include "TNZelvoExtensions/TNResource.h"
#include "media/ResourceMedia.h"

#include <Platform/Diagnostics.h>
#include <Platform/FileWrapper.h>
#include <Platform/Image.h>
#include <Platform/ProcessInfo.h>
#include <Platform/Task.h>
#include <Platform/TaskHandle.h>
#include <Platform/ThreadPool.h>
#include <Platform/WhenAll.h>

#include <atomic>
#include <cmath>
#include <mutex>

namespace TNZelvoExtensions {

namespace {

// Both kinds are containers: exportRequest looks among their children for something to export.
bool isFolderLike(const TNResource& resource)
{
    return resource.kind == SiteResourceKind::folder || resource.kind == SiteResourceKind::smartFolder;
}

// The extension that stands for the content's type. Videos and smart folders count as "jpg"
// whatever their name says, the same rule as in preferredFilename. The result is compared as text
// with ext(format), so a name ending in "jpeg" does not match "jpg" and its picture is encoded
// again.
std::string ownExtension(const TNResource& resource)
{
    if (resource.kind == SiteResourceKind::youtube || resource.kind == SiteResourceKind::vimeo || resource.kind == SiteResourceKind::smartFolder)
        return "jpg";
    return TNZelvoExtensions::pathExtension(resource.name());
}

}

namespace {

// The content's picture, opened but not decoded, so an export can decode it with the loader's shrink-on-load:
// a large photo is never decoded whole for a small export.
struct FittedPicture {
    std::shared_ptr<Platform::ImageSource> source;
    int width = 0; // the whole picture's, orientation applied
    int height = 0;
};

// Absent when the content is no picture.
std::optional<FittedPicture> pictureSource(const TNResource& resource)
{
    std::shared_ptr<Platform::ImageSource> source;
    // A failure to read or open the content counts as "no picture", so resizedImageData falls back
    // to the icon instead of failing the export.
    try {
        source = Platform::ImageSource::create(resource.wrapperFileContent());
    } catch (...) {
        return std::nullopt;
    }
    auto properties = source ? source->properties() : std::nullopt;
    // Both sides are divisors in resizedImageData, so a picture without a positive width and
    // height is refused here.
    if (!properties || properties->pixelWidth < 1 || properties->pixelHeight < 1)
        return std::nullopt;
    FittedPicture fitted { source, properties->pixelWidth, properties->pixelHeight };
    // The stored pixels are turned by a quarter for these: 4000x3000 with orientation 6 is shown
    // as 3000x4000.
    if (properties->orientation >= 5) // the transposing orientations
        std::swap(fitted.width, fitted.height);
    return fitted;
}

}

// Takes one of three routes: the original bytes untouched, the picture scaled down and encoded, or
// the type's icon. The returned type can differ from the requested format, so a caller has to name
// its file by the result. Nullopt means that not even an icon could be drawn.
std::optional<TNResource::ImageData> TNResource::resizedImageData(const TNResource& resource, Platform::Size size, ImageType format, bool forceExactSize)
{
    namespace IP = ImageProcessing;
    Platform::FilterImage image;
    if (auto fitted = pictureSource(resource)) {
        // A picture that already has the right size and type passes through without a second lossy
        // encoding. It would fill the exact-size canvas anyway, so forceExactSize needs no check
        // here.
        if (fitted->width == size.width && fitted->height == size.height && ownExtension(resource) == ext(format))
            return ImageData { fitted->source->data(), format };
        // Bounded by both sides: a wide request must not let a tall picture through at full height.
        const double scale = std::min(size.width / fitted->width, size.height / fitted->height);
        std::optional<Platform::Image> picture;
        // Pictures are only shrunk, never enlarged. 4000x3000 into 1000x1000 gives the scale
        // min(0.25, 0.33) = 0.25, hence 1000x750. Truncating keeps the result within the bounds,
        // and the lower limit of 1 saves very thin pictures: 5000x3 into 100x100 would otherwise
        // get a height of int(0.06) = 0.
        if (scale < 1)
            picture = fitted->source->scaledDown(std::max(1, int(std::trunc(fitted->width * scale))), std::max(1, int(std::trunc(fitted->height * scale))));
        else
            picture = fitted->source->image();
        if (picture)
            image = Platform::FilterImage::fromImage(*picture);
    }
    if (image.isEmpty()) {
        // Content that is no picture (or one that cannot be decoded): its type's icon drawn at the size, always as PNG.
        auto icon = ResourceMedia::systemIcon(resource);
        const int iconWidth = int(std::lround(size.width)), iconHeight = int(std::lround(size.height));
        // A side below half a pixel rounds to 0 and yields no image.
        if (!icon || iconWidth < 1 || iconHeight < 1)
            return std::nullopt;
        auto picture = icon->rendered(iconWidth, iconHeight);
        if (!picture)
            return std::nullopt;
        format = ImageType::png;
        // If the rendered icon has more pixels than were asked for, it is brought down to fit; a
        // smaller one stays as it is.
        const double scale = std::min(size.width / picture->pixelWidth(), size.height / picture->pixelHeight());
        image = Platform::FilterImage::fromImage(*picture);
        if (scale < 1)
            image = IP::resize(image, 1, scale);
    }
    // Centres the image on a transparent canvas of exactly the requested size: 1000x750 on
    // 1000x1000 is moved by (0, 125).
    if (forceExactSize) {
        auto canvas = Platform::FilterImage::filled({ 0, 0, 0, 0 }, { {}, size });
        const auto& extent = image.extent();
        image = IP::moveBy(image, (size.width - extent.size.width) * 0.5, (size.height - extent.size.height) * 0.5).over(canvas);
    }
    // PNG is the only format kept as asked. Every other one, ico and svg included, is encoded as
    // JPEG and reported as such.
    if (format == ImageType::png)
        return ImageData { IP::pngData(image, 0.7), ImageType::png };
    return ImageData { IP::jpegData(image, 0.7, false), ImageType::jpeg };
}

// Yields no image, whatever size is passed; the scaling is done by the static resizedImageData.
std::optional<Platform::Image> TNResource::resize(Platform::Size) const
{
    return std::nullopt;
}

void TNResource::exportResource(const TNResource& resource, int maxSize, const Platform::URL& to)
{
    // The size is a bounding square: without forceExactSize the picture keeps its proportions and
    // may come out smaller than maxSize.
    auto data = resizedImageData(resource, { double(maxSize), double(maxSize) }, resource.editorImageFormat(), false);
    if (!data || !data->data)
        throw ResourceError(ResourceError::Kind::BadImage);
    // The extension follows the type that was really produced, since an icon comes back as PNG
    // even when JPEG was asked for.
    std::string filename = appendingPathExtension(resource.safeBasename() + "@" + std::to_string(maxSize), TNZelvoExtensions::ext(data->type));
    // `path` is made of safe components only, so the target stays inside `to`.
    auto target = to.fileSystemPath();
    // The leading "/" component must be skipped: appending an absolute path to a filesystem path
    // replaces everything before it, and the target would leave the export folder.
    for (const auto& component : Platform::URL::fileURL("/" + resource.path()).pathComponents())
        if (component != "/" && !component.empty())
            target /= component;
    target /= filename;
    // A temporary sibling renamed into place: a failed write never leaves half an image behind.
    Platform::FileWrapper::regularFile(std::move(*data->data))->write(target);
}

namespace {

// State shared by all workers of one exportResources call. It lives on that call's stack and
// points at the caller's containers, so it must not be used after the call returns.
struct Batch {
    const std::vector<TNExportResource>* requests;
    const std::map<std::string, std::shared_ptr<TNResource>>* resources;
    Platform::URL to;
    TNExporterResources* exporter;
    // Index of the next request to hand out; it runs past the end when the workers finish.
    std::atomic<std::size_t> next { 0 };
    // Guards failed, which several workers may append to.
    std::mutex mutex;
    std::vector<std::string> failed;
};

// One of the batch's workers: takes the next request until none is left.
Platform::Task<void> exportWorker(Batch& batch)
{
    for (;;) {
        // The atomic step gives each index to exactly one worker. With 3 requests and 2 workers
        // the counter ends at 5, as each worker draws one index beyond the end before it stops.
        std::size_t index = batch.next.fetch_add(1);
        if (index >= batch.requests->size())
            co_return;
        const auto& request = (*batch.requests)[index];
        auto found = batch.resources->find(request.resourceId);
        // A request for an unknown or null resource is skipped and does not count as failed.
        if (found == batch.resources->end() || !found->second)
            continue;
        // Caught for each request, so one bad resource does not stop the others; exportResources
        // reports the failures together at the end.
        try {
            batch.exporter->exportRequest(*found->second, request, batch.to);
        } catch (const std::exception& error) {
            Platform::printLine(std::string("Error exporting resource ") + error.what());
            std::lock_guard lock(batch.mutex);
            batch.failed.push_back(request.resourceId);
        }
    }
}

// Starts the workers and finishes when all of them have. They hold the batch by reference, so it
// has to outlive this task.
Platform::Task<void> runBatch(Batch& batch, std::size_t workers)
{
    std::vector<Platform::Task<void>> tasks;
    for (std::size_t i = 0; i < workers; ++i)
        tasks.push_back(exportWorker(batch));
    co_await Platform::whenAll(std::move(tasks));
}

// Guards sharedExporter in both shared and setShared.
std::mutex sharedMutex;
std::shared_ptr<TNExporterResources> sharedExporter;

}

// Creates the exporter on first use. The caller gets its own reference, so an exporter in use
// survives a later setShared.
std::shared_ptr<TNExporterResources> TNExporterResources::shared()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedExporter)
        sharedExporter = std::make_shared<TNExporterResources>();
    return sharedExporter;
}

// Replaces the exporter for later calls of shared; after a null, the next call creates a new
// default one.
void TNExporterResources::setShared(std::shared_ptr<TNExporterResources> exporter)
{
    std::lock_guard lock(sharedMutex);
    sharedExporter = std::move(exporter);
}

// Blocks until every request has been tried, then throws one ExportError that lists the failed
// identifiers. Images that succeeded stay written even then.
void TNExporterResources::exportResources(const std::optional<std::vector<TNExportResource>>& requests,
    const std::map<std::string, std::shared_ptr<TNResource>>& resources, const Platform::URL& to)
{
    if (!requests)
        return;
    Batch batch { &*requests, &resources, to, this };
    // No more workers than requests: 3 requests on 8 processors start 3. The inner max guards
    // against a processor count of 0, and an empty list gives 0 workers and skips the wait.
    std::size_t workers = std::min<std::size_t>(requests->size(), std::size_t(std::max(1, Platform::activeProcessorCount())));
    if (workers > 0)
        Platform::syncWait(runBatch(batch, workers));
    // No lock is needed any more, as syncWait returns after the last worker is done.
    if (!batch.failed.empty()) {
        std::string names;
        for (const auto& identifier : batch.failed)
            names += (names.empty() ? "" : ", ") + identifier;
        throw ExportError(batch.failed, "Error exporting resources " + names);
    }
}

// A folder is represented by its first direct child that is no folder itself; deeper levels are
// not searched. A folder without such a child writes nothing and raises no error.
void TNExporterResources::exportRequest(const TNResource& resource, const TNExportResource& request, const Platform::URL& to)
{
    const TNResource* target = &resource;
    if (isFolderLike(resource)) {
        target = nullptr;
        for (const auto& child : resource.children())
            if (!isFolderLike(*child)) {
                target = child.get();
                break;
            }
        if (!target)
            return;
    }
    TNResource::exportResource(*target, request.size(), to);
}

}
