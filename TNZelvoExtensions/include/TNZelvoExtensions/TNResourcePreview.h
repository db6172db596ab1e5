#pragma once

#include <Platform/CurrentValueSubject.h>
#include <Platform/Geometry.h>
#include <Platform/Image.h>
#include <Platform/KeyObserverRegistry.h>
#include <Platform/ReaderWriterQueue.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Platform {
class ImageSource;
class OperationQueue;
}

namespace TNZelvoExtensions {

class TNResource;
class TNResourcePreviewOperation;

/// The preview picture of one resource, made lazily: the first read of the picture, its bitmap, its
/// source or its size starts one background operation (on previewQueue()) and answers empty values; when it
/// ends, the values are filled in on the main executor (on the finishing thread when the host installed
/// none), the keys "image", "imageRef", "imageSourceRef", "imageSize" and "state" are announced around the
/// change, and the picture is published. A preview is made at most once: changed content needs a new
/// preview. Accessors may be called from any thread and never wait for the operation.
class TNResourcePreview : public std::enable_shared_from_this<TNResourcePreview> {
    struct MadeByFactory {
        explicit MadeByFactory() = default;
    };

public:
    /// The integer is the raw value; the preview itself sets only pending (at creation) and ready.
    enum class State : int { pending = 0, generating = 1, ready = 2 };
    /// None above 2 (and below 0).
    static std::optional<State> stateFromRawValue(int rawValue);

    /// The shared queue of preview operations: at most 6 at a time, made on first use.
    static Platform::OperationQueue& previewQueue();

    /// Holds the resource weakly: the resource owns its preview.
    static std::shared_ptr<TNResourcePreview> make(const std::shared_ptr<TNResource>& resource);
    TNResourcePreview(MadeByFactory, const std::shared_ptr<TNResource>& resource);
    /// Prints "DEINIT" and the description.
    ~TNResourcePreview();

    State state() const;
    /// While the host holds the state at generating, the accessors answer empty values and start nothing.
    void setState(State state);

    std::shared_ptr<TNResource> resource() const;
    void setResource(const std::shared_ptr<TNResource>& resource);

    std::optional<Platform::Image> image();
    std::optional<Platform::Image> imageRef();
    std::shared_ptr<Platform::ImageSource> imageSourceRef();
    Platform::Size imageSize();

    /// The picture of each completed preview; none at first.
    Platform::AnyPublisher<std::optional<Platform::Image>> imagePublisher() const { return imagePublisher_.eraseToAnyPublisher(); }
    Platform::KeyObserverRegistry& keyObservers() { return keyObservers_; }

    /// The one operation of this preview: made, and added to previewQueue(), on first use.
    std::shared_ptr<TNResourcePreviewOperation> generatePreviewImageOperation();

    std::string description() const;

private:
    // Starts the operation when the preview is pending and the resource is not loading.
    void startIfPending();
    void complete(const TNResourcePreviewOperation& operation);

    Platform::ReaderWriterQueue stateQueue_ { "TNResourceImagePreview State Queue" };
    State state_ = State::pending;
    mutable std::mutex mutex_;
    std::weak_ptr<TNResource> resource_;
    std::optional<Platform::Image> image_;
    std::optional<Platform::Image> imageRef_;
    std::shared_ptr<Platform::ImageSource> imageSourceRef_;
    Platform::Size imageSize_ {};
    std::shared_ptr<TNResourcePreviewOperation> operation_;
    Platform::CurrentValueSubject<std::optional<Platform::Image>> imagePublisher_ { std::nullopt };
    Platform::KeyObserverRegistry keyObservers_;
};

}
