#pragma once

#include <Platform/Forward.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoExtensions {

/// The border width of the four sides of a box: steps of the theme's border-width scale (the caller resolves
/// their identifiers to names) or, in custom mode, whole pixels. Sides are kept in CSS order.
struct TNThemeBorderWidthValue {
    bool useCustomBorderWidth = false;
    std::optional<std::string> topBorderWidthId;
    std::optional<std::string> rightBorderWidthId;
    std::optional<std::string> bottomBorderWidthId;
    std::optional<std::string> leftBorderWidthId;
    std::optional<float> top;
    std::optional<float> right;
    std::optional<float> bottom;
    std::optional<float> left;

    // The pixel numbers cut toward zero; 0 when absent. Non-finite or huge numbers clamp to the 64-bit range.
    std::int64_t topValue() const;
    std::int64_t rightValue() const;
    std::int64_t bottomValue() const;
    std::int64_t leftValue() const;

    /// Four classes in the order top, right, bottom, left ("border-t-2", "border-t" for an empty name,
    /// "border-t-[3px]" in custom mode), each written as prefix + format with every "{{value}}" replaced by
    /// the class (the format defaults to "{{value}}"), joined by single blanks.
    std::string classes(std::string_view prefix, const std::optional<std::string>& format, std::string_view topName,
        std::string_view bottomName, std::string_view leftName, std::string_view rightName) const;

    friend bool operator==(const TNThemeBorderWidthValue&, const TNThemeBorderWidthValue&) = default;

    /// "useCustomBorderWidth" is required; the rest optional (missing or null: absent).
    /// Throws Platform::DecodingError.
    static TNThemeBorderWidthValue decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
