/*
 * Makes a resource's preview picture in the background and announces it to observers. A getter
 * called while the preview is pending starts the operation and returns an empty value. The
 * operation runs on a queue of at most six at a time; its completion, moved to the main executor
 * if one is installed, copies the results into the preview and marks it ready. The state is
 * guarded by stateQueue_, the results, the operation and the link to the resource by mutex_. A
 * preview becomes ready even without a picture, and the getters do not try again.
 */
#include "TNZelvoExtensions/TNResourcePreview.h"

#include "ResourceMedia.h"
#include "TNResourcePreviewOperation.h"

#include "TNZelvoExtensions/TNResource.h"

#include <Platform/Diagnostics.h>
#include <Platform/MainExecutor.h>
#include <Platform/OperationQueue.h>

#include <cstdio>

namespace TNZelvoExtensions {

namespace {

constexpr int previewSide = 360;
constexpr int svgSide = 512;
constexpr int iconSide = 256;

constexpr const char* announcedKeys[] = { "image", "imageRef", "imageSourceRef", "imageSize", "state" };

// Always holds a value, 0 x 0 when the source has no properties; makePicture() relies on this when
// it dereferences the size.
std::optional<Platform::Size> sourceSize(const Platform::ImageSource& source)
{
    auto properties = source.properties();
    if (!properties)
        return Platform::Size {};
    return Platform::Size { double(properties->pixelWidth), double(properties->pixelHeight) };
}

}

TNResourcePreviewOperation::TNResourcePreviewOperation(std::shared_ptr<TNResource> resource)
    : resource(std::move(resource))
{
}

void TNResourcePreviewOperation::main()
{
    // An operation cancelled before its start still lets go of the resource and reports itself
    // finished, with its picture fields left empty.
    if (isCancelled()) {
        resource.reset();
        setState(State::finished);
        return;
    }
    setState(State::executing);
    makePicture();
    // The resource owns its preview, which keeps this operation: holding the resource on would keep all three.
    resource.reset();
    // Set last, when the picture fields are written and the resource is let go.
    setState(State::finished);
}

// Picks one source: an SVG's own content, else the wrapper's content, else the thumbnail address.
// A resource that has a wrapper never falls through to its address, even when the content cannot
// be read.
void TNResourcePreviewOperation::makePicture()
{
    std::exception_ptr error;
    if (resource->isSVG()) {
        if (auto data = resource->wrapperFileContent(error)) {
            // Drawn at a fixed 512 x 512 whatever the file's own size. There is no image source in
            // this case, so cgImageSource stays null.
            image = Platform::Image::fromSVG(*data, svgSide, svgSide);
            cgImage = image;
            imageSize = Platform::Size { double(svgSide), double(svgSide) };
        }
        return;
    }
    if (resource->wrapper()) {
        auto data = resource->wrapperFileContent(error);
        if (!data) {
            return;
        }
        cgImageSource = Platform::ImageSource::create(std::move(*data));
        if (cgImageSource) {
            cgImage = cgImageSource->thumbnail(previewSide);
            imageSize = sourceSize(*cgImageSource);
        }
        if (cgImageSource && cgImage) {
            // The small thumbnail carries the size of the full picture: for a 4000 x 3000 source
            // the image reports 4000 x 3000 while holding only the thumbnail's pixels.
            image = cgImage->withSize(*imageSize);
            return;
        }
        // Content without a picture: its type's icon.
        if (auto icon = ResourceMedia::systemIcon(*resource)) {
            image = icon->withSize({ double(iconSide), double(iconSide) });
            // The icon at 256 points as a bitmap, read back through an image source as any picture is.
            if (auto bitmap = icon->rendered(iconSide, iconSide)) {
                cgImageSource = Platform::ImageSource::create(bitmap->pngData());
                if (cgImageSource) {
                    cgImage = cgImageSource->thumbnail(previewSide);
                    imageSize = sourceSize(*cgImageSource);
                } else {
                    cgImage.reset();
                    // The first attempt may have left the size of the undecodable content here,
                    // which must not be reported for the icon.
                    imageSize.reset();
                }
            }
        }
        return;
    }
    if (resource->thumbnailURL) {
        auto data = ResourceMedia::readThumbnailURL(*resource, *resource->thumbnailURL);
        // A refused or failed read gives a null source, and the preview is then left without a
        // picture.
        cgImageSource = data ? Platform::ImageSource::create(std::move(*data)) : nullptr;
        if (cgImageSource) {
            cgImage = cgImageSource->thumbnail(previewSide);
            imageSize = sourceSize(*cgImageSource);
            if (cgImage)
                image = cgImage->withSize(*imageSize);
        }
    }
}

std::optional<TNResourcePreview::State> TNResourcePreview::stateFromRawValue(int rawValue)
{
    // Guards the cast below: -1 or 3 gives none instead of a State with no named case.
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return State(rawValue);
}

Platform::OperationQueue& TNResourcePreview::previewQueue()
{
    // Never destroyed: operations may still run while the process exits.
    static auto* queue = [] {
        auto* made = new Platform::OperationQueue;
        made->setMaxConcurrentOperationCount(6);
        return made;
    }();
    return *queue;
}

std::shared_ptr<TNResourcePreview> TNResourcePreview::make(const std::shared_ptr<TNResource>& resource)
{
    return std::make_shared<TNResourcePreview>(MadeByFactory {}, resource);
}

TNResourcePreview::TNResourcePreview(MadeByFactory, const std::shared_ptr<TNResource>& resource)
    : resource_(resource)
{
}

TNResourcePreview::~TNResourcePreview()
{
    Platform::printLine("DEINIT " + description());
}

std::string TNResourcePreview::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<TNResourcePreview: ") + address + ">";
}

TNResourcePreview::State TNResourcePreview::state() const
{
    return stateQueue_.read([&] { return state_; });
}

void TNResourcePreview::setState(State state)
{
    stateQueue_.write([&] { state_ = state; });
}

std::shared_ptr<TNResource> TNResourcePreview::resource() const
{
    std::lock_guard lock(mutex_);
    // Null once the resource is gone, since the preview does not keep it alive.
    return resource_.lock();
}

void TNResourcePreview::setResource(const std::shared_ptr<TNResource>& resource)
{
    std::lock_guard lock(mutex_);
    resource_ = resource;
}

void TNResourcePreview::startIfPending()
{
    if (state() != State::pending)
        return;
    auto shown = resource();
    // A loading resource starts nothing and the state stays pending, so a getter called after
    // loading tries again.
    if (!shown || shown->isLoading())
        return;
    generatePreviewImageOperation();
}

std::shared_ptr<TNResourcePreviewOperation> TNResourcePreview::generatePreviewImageOperation()
{
    std::shared_ptr<TNResourcePreviewOperation> made;
    {
        // The check and the assignment share one lock, so getters called repeatedly before the
        // result arrives all get the same operation. Null is returned only when there is no
        // operation and the resource is gone.
        std::lock_guard lock(mutex_);
        if (operation_)
            return operation_;
        auto shown = resource_.lock();
        if (!shown)
            return nullptr;
        made = std::make_shared<TNResourcePreviewOperation>(shown);
        operation_ = made;
    }
    // Both pointers are weak: an operation held by its own completion block would never be freed,
    // and a preview dropped before the end simply misses the result. The operation can still be
    // locked there because the preview keeps it.
    std::weak_ptr<TNResourcePreview> weakSelf = weak_from_this();
    std::weak_ptr<TNResourcePreviewOperation> weakOperation = made;
    made->setCompletionBlock([weakSelf, weakOperation] {
        auto completeOnMain = [weakSelf, weakOperation] {
            auto self = weakSelf.lock();
            auto operation = weakOperation.lock();
            if (self && operation)
                self->complete(*operation);
        };
        if (auto main = Platform::installedMainExecutor())
            main->execute(completeOnMain);
        else
            completeOnMain();
    });
    // Queued after the completion block is set, since the operation may finish at once, and after
    // mutex_ is released, since complete() locks it.
    previewQueue().addOperation(made);
    return made;
}

void TNResourcePreview::complete(const TNResourcePreviewOperation& operation)
{
    // Observers and the publisher are called outside mutex_, so they may use the getters, which
    // lock it. The keys are announced together because one completion changes them all.
    for (const char* key : announcedKeys)
        keyObservers_.willChange(key);
    setState(State::ready);
    {
        std::lock_guard lock(mutex_);
        // Without a size from the operation, as with unreadable content, the former value stays.
        if (operation.imageSize)
            imageSize_ = *operation.imageSize;
        image_ = operation.image;
        imageSourceRef_ = operation.cgImageSource;
        imageRef_ = operation.cgImage;
    }
    for (const char* key : announcedKeys)
        keyObservers_.didChange(key);
    imagePublisher_.send(operation.image);
}

std::optional<Platform::Image> TNResourcePreview::image()
{
    if (state() == State::ready) {
        std::lock_guard lock(mutex_);
        if (image_)
            return image_;
        // Without a finished image, the bare thumbnail is given the source's size here.
        if (imageRef_)
            return imageRef_->withSize(imageSize_);
        return std::nullopt;
    }
    startIfPending();
    return std::nullopt;
}

std::optional<Platform::Image> TNResourcePreview::imageRef()
{
    if (state() == State::ready) {
        std::lock_guard lock(mutex_);
        return imageRef_;
    }
    startIfPending();
    return std::nullopt;
}

std::shared_ptr<Platform::ImageSource> TNResourcePreview::imageSourceRef()
{
    if (state() == State::ready) {
        std::lock_guard lock(mutex_);
        return imageSourceRef_;
    }
    startIfPending();
    return nullptr;
}

Platform::Size TNResourcePreview::imageSize()
{
    if (state() == State::ready) {
        std::lock_guard lock(mutex_);
        return imageSize_;
    }
    startIfPending();
    return {};
}

}
