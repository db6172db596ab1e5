#pragma once

#include "Platform/Data.h"
#include "Platform/FontDescriptor.h"

#include <memory>
#include <optional>

namespace Platform {

/// A font made from the bytes of a font file at a point size, for display. It lives only in this value: it is
/// not installed anywhere, so nothing else finds it by name; a renderer draws with it from `data()`. Copies
/// share the bytes.
class FontFace {
public:
    /// The first face of the bytes at `pointSize`; absent when the bytes hold no scalable font.
    static std::optional<FontFace> make(Data data, double pointSize);

    double pointSize() const { return pointSize_; }
    const FontDescriptor& descriptor() const { return descriptor_; }
    const Data& data() const { return *data_; }

private:
    FontFace(std::shared_ptr<const Data> data, FontDescriptor descriptor, double pointSize)
        : data_(std::move(data))
        , descriptor_(std::move(descriptor))
        , pointSize_(pointSize)
    {
    }

    std::shared_ptr<const Data> data_;
    FontDescriptor descriptor_;
    double pointSize_;
};

}
