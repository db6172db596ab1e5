#pragma once

#include <Platform/Forward.h>
#include <Platform/Published.h>

#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace Platform {
struct FontDescriptor;
}

namespace TNZelvoExtensions {

/// The face of a font file added to a site: whether it is a variable font, and its style, weight and width.
/// Shared by reference; `duplicate` makes an independent copy. Every write announces itself on
/// `objectWillChange` and then on the field's own publisher, on the writing thread. No lock: do not write
/// from several threads at once.
class TNFontInfo : public Platform::ObservableObject {
public:
    enum class Style { italic, bold, expanded, condensed, monoSpace, regular };
    /// Raw values are the normalised weight trait numbers of font descriptors (see Platform::FontDescriptor).
    enum class Weight { extraLight, light, regular, medium, semiBold, bold, extraBold, black };
    /// Raw values are the normalised width trait numbers, -0.4 to 0.4 in steps of 0.1.
    enum class Width { ultraCompressed, extraCompressed, compressed, semiCompressed, normal, semiExpanded, expanded, extraExpanded, ultraExpanded };

    static constexpr std::array<Style, 6> allStyles { Style::italic, Style::bold, Style::expanded, Style::condensed, Style::monoSpace, Style::regular };
    static constexpr std::array<Weight, 8> allWeights { Weight::extraLight, Weight::light, Weight::regular, Weight::medium, Weight::semiBold,
        Weight::bold, Weight::extraBold, Weight::black };
    static constexpr std::array<Width, 9> allWidths { Width::ultraCompressed, Width::extraCompressed, Width::compressed, Width::semiCompressed,
        Width::normal, Width::semiExpanded, Width::expanded, Width::extraExpanded, Width::ultraExpanded };

    TNFontInfo() = default;
    TNFontInfo(bool variable, std::optional<Style> style, std::optional<Weight> weight, std::optional<Width> width);

    /// A new object with the four values of `other`; later changes to either do not reach the other.
    static std::shared_ptr<TNFontInfo> duplicate(const TNFontInfo& other);

    /// From a face's traits: the first of italic, bold, expanded, condensed and monoSpace among its symbolic
    /// traits gives the style (regular when none); weight and width from their trait numbers when these match a
    /// raw value exactly; variable when the face has variation axes.
    static std::shared_ptr<TNFontInfo> fromDescriptor(const Platform::FontDescriptor& descriptor);

    Platform::Published<bool> variable { *this, false };
    Platform::Published<std::optional<Style>> style { *this, std::nullopt };
    Platform::Published<std::optional<Weight>> weight { *this, std::nullopt };
    Platform::Published<std::optional<Width>> width { *this, std::nullopt };

    /// Every key optional (null counts as missing). Throws Platform::DecodingError: dataCorrupted for a style
    /// text, weight or width number that is no raw value (exact, case-sensitive), typeMismatch for a value of
    /// the wrong JSON type.
    static std::shared_ptr<TNFontInfo> decode(const Platform::Decoder& decoder);
    /// "variable" always; "style", "weight" and "width" when set.
    void encode(Platform::Encoder& encoder) const;
};

std::string_view rawValue(TNFontInfo::Style);
float rawValue(TNFontInfo::Weight);
float rawValue(TNFontInfo::Width);
std::optional<TNFontInfo::Style> fontStyleFromRawValue(std::string_view rawValue);
/// Exact single-precision comparison: 0.25 is no width.
std::optional<TNFontInfo::Weight> fontWeightFromRawValue(float rawValue);
std::optional<TNFontInfo::Width> fontWidthFromRawValue(float rawValue);

std::string_view title(TNFontInfo::Style);
std::string_view title(TNFontInfo::Weight);
std::string_view title(TNFontInfo::Width);
/// "oblique" for italic, "regular" for every other style.
std::string_view cssStyle(TNFontInfo::Style);
/// "100" for extraLight, rising by 100 per case: regular is "300", bold "600".
std::string_view cssWeight(TNFontInfo::Weight);
/// The font-stretch keywords.
std::string_view cssWidth(TNFontInfo::Width);

}

template <>
struct Platform::Coding<std::shared_ptr<TNZelvoExtensions::TNFontInfo>> {
    static std::shared_ptr<TNZelvoExtensions::TNFontInfo> decode(const Decoder& decoder) { return TNZelvoExtensions::TNFontInfo::decode(decoder); }
    static void encode(Encoder& encoder, const std::shared_ptr<TNZelvoExtensions::TNFontInfo>& value) { value->encode(encoder); }
};
