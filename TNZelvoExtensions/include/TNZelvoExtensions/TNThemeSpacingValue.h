#pragma once

#include <Platform/Forward.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoExtensions {

/// The spacing of the four sides of a box: steps of the theme's spacing scale (the caller resolves their
/// identifiers to names) or, in custom mode, whole pixels. Renders as padding, margin, gap or translate
/// classes. A default-made value equals the value of a fresh property: theme mode, both link flags false.
struct TNThemeSpacingValue {
    bool useCustomSpacing = false;
    std::optional<std::string> singleId;
    std::optional<std::string> topSpacingId;
    std::optional<std::string> bottomSpacingId;
    std::optional<std::string> leftSpacingId;
    std::optional<std::string> rightSpacingId;
    std::optional<bool> singleSpacingNegated;
    std::optional<bool> topSpacingNegated;
    std::optional<bool> leftSpacingNegated;
    std::optional<std::string> custom; ///< kept for editors; read by no class builder
    std::optional<float> top;
    std::optional<float> bottom;
    std::optional<float> left;
    std::optional<float> right;
    std::optional<bool> linkVertical = false;
    std::optional<bool> linkHorizontal = false;

    // The pixel numbers cut toward zero; 0 when absent. Non-finite or huge numbers clamp to the 64-bit range.
    std::int64_t topValue() const;
    std::int64_t bottomValue() const;
    std::int64_t leftValue() const;
    std::int64_t rightValue() const;

    /// "pt-", "pb-", "pl-", "pr-" with the names, or "pt-[Npx]" ... in custom mode.
    std::vector<std::string> classesForPadding(std::string_view topName, std::string_view bottomName, std::string_view leftName,
        std::string_view rightName) const;
    std::vector<std::string> classesForMargin(std::string_view topName, std::string_view bottomName, std::string_view leftName,
        std::string_view rightName) const;
    /// "gap-x-" from the left side, "gap-y-" from the top; bottom and right play no part.
    std::vector<std::string> classesForGap(std::string_view topName, std::string_view bottomName, std::string_view leftName,
        std::string_view rightName) const;
    /// As gap; named classes take a leading "-" when the left or top negation flag is true.
    std::vector<std::string> classesForTranslate(std::string_view topName, std::string_view bottomName, std::string_view leftName,
        std::string_view rightName) const;
    /// The classes of the mode "padding", "margin", "gap" or "translate" (anything else: padding), each with
    /// the prefix in front, joined by single blanks.
    std::string classesForMode(std::string_view mode, std::string_view prefix, std::string_view topName, std::string_view bottomName,
        std::string_view leftName, std::string_view rightName) const;

    friend bool operator==(const TNThemeSpacingValue&, const TNThemeSpacingValue&) = default;

    /// "useCustomSpacing" is required; every other key is optional, missing or null reading as absent (not as
    /// the default). Throws Platform::DecodingError.
    static TNThemeSpacingValue decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
