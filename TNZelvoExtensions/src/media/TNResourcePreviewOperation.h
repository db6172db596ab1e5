#pragma once

#include "async/TNAsyncOperation.h"

#include <Platform/Geometry.h>
#include <Platform/Image.h>

#include <memory>
#include <optional>

namespace TNZelvoExtensions {

class TNResource;

/// Makes the preview picture of one resource (see TNResourcePreview).
class TNResourcePreviewOperation : public TNAsyncOperation {
public:
    explicit TNResourcePreviewOperation(std::shared_ptr<TNResource> resource);

    void main() override;

    /// Held until the operation has run.
    std::shared_ptr<TNResource> resource;
    std::optional<Platform::Image> image;
    std::optional<Platform::Size> imageSize;
    std::shared_ptr<Platform::ImageSource> cgImageSource;
    std::optional<Platform::Image> cgImage;

private:
    void makePicture();
};

}
