#pragma once

#include <Platform/Forward.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoExtensions {

/// The radius of the four corners of a box: steps of the theme's border-radius scale (the caller resolves
/// their identifiers to names) or, in custom mode, whole pixels.
struct TNThemeBorderRadiusValue {
    bool useCustomBorderRadius = false;
    std::optional<std::string> topLeftBorderRadiusId;
    std::optional<std::string> topRightBorderRadiusId;
    std::optional<std::string> bottomLeftBorderRadiusId;
    std::optional<std::string> bottomRightBorderRadiusId;
    std::optional<float> topLeft;
    std::optional<float> topRight;
    std::optional<float> bottomLeft;
    std::optional<float> bottomRight;

    // The pixel numbers cut toward zero; 0 when absent. Non-finite or huge numbers clamp to the 64-bit range.
    std::int64_t topLeftValue() const;
    std::int64_t topRightValue() const;
    std::int64_t bottomLeftValue() const;
    std::int64_t bottomRightValue() const;

    /// Four classes in the order top-left, top-right, bottom-left, bottom-right ("rounded-tl-lg", "rounded-tl"
    /// for an empty name, "rounded-tl-[8px]" in custom mode), each written as prefix + format with every
    /// "{{value}}" replaced by the class (the format defaults to "{{value}}"), joined by single blanks.
    std::string classes(std::string_view prefix, const std::optional<std::string>& format, std::string_view topLeftName,
        std::string_view topRightName, std::string_view bottomLeftName, std::string_view bottomRightName) const;

    friend bool operator==(const TNThemeBorderRadiusValue&, const TNThemeBorderRadiusValue&) = default;

    /// "useCustomBorderRadius" is required; the rest optional (missing or null: absent).
    /// Throws Platform::DecodingError.
    static TNThemeBorderRadiusValue decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
