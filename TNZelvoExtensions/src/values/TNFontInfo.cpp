/*
 * Describes a font by style, weight, width and a variable flag, and converts these to raw values,
 * titles, CSS words and keyed data. Three constant tables hold the texts and numbers, and an enum
 * value is the index of its row, so lookups in one direction are plain indexing and in the other a
 * linear search. Objects come from a font descriptor, from decoded data or from another object. An
 * unmatched number from a descriptor leaves the property empty, while an unknown value in decoded
 * data is an error.
 */
#include "TNZelvoExtensions/TNFontInfo.h"

#include <Platform/FontDescriptor.h>
#include <Platform/JSONCoding.h>

#include <algorithm>

namespace TNZelvoExtensions {

namespace {

struct StyleRow {
    std::string_view raw, title, css;
};
struct NumberRow {
    float raw;
    std::string_view title, css;
};

// Row order must equal the declaration order of TNFontInfo::Style, as rows are found by index and
// matches are cast back to the enum. The raw column is what encode writes, so changing it breaks
// reading of stored data.
constexpr StyleRow styles[] {
    { "italic", "Italic", "oblique" },
    { "bold", "Bold", "regular" },
    { "expanded", "Expanded", "regular" },
    { "condensed", "Condensed", "regular" },
    { "monoSpace", "Mono Space", "regular" },
    { "regular", "Regular", "regular" },
};

// Indexed by TNFontInfo::Weight, so the same order rule holds. The raw numbers are also compared
// with a descriptor's weight trait.
constexpr NumberRow weights[] {
    { -0.315f, "Extra Light", "100" },
    { -0.23f, "Light", "200" },
    { 0.0f, "Regular", "300" },
    { 0.2f, "Medium", "400" },
    { 0.3f, "Semi Bold", "500" },
    { 0.4f, "Bold", "600" },
    { 0.6f, "Extra Bold", "700" },
    { 0.8f, "Black", "800" },
};

// Indexed by TNFontInfo::Width, in steps of 0.1 from -0.4 to 0.4, with Normal in the middle at
// index 4.
constexpr NumberRow widths[] {
    { -0.4f, "Ultra Compressed", "ultra-condensed" },
    { -0.3f, "Extra Compressed", "extra-condensed" },
    { -0.2f, "Compressed", "condensed" },
    { -0.1f, "Semi Compressed", "semi-condensed" },
    { 0.0f, "Normal", "normal" },
    { 0.1f, "Semi Expanded", "semi-expanded" },
    { 0.2f, "Expanded", "expanded" },
    { 0.3f, "Extra Expanded", "extra-expanded" },
    { 0.4f, "Ultra Expanded", "ultra-expanded" },
};

// Returns the case whose row holds exactly this number; nothing is rounded to the nearest row.
// Exact comparison works because both sides are float: 0.3 read as float equals 0.3f, while a
// double 0.3 would not. For weights, 0.25 has no row and gives no value.
template <typename Case, std::size_t N>
std::optional<Case> caseForNumber(const NumberRow (&rows)[N], float raw)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].raw == raw)
            return static_cast<Case>(i);
    }
    return std::nullopt;
}

// The overloads pick the table by enum type, so the accessors below cannot mix up tables. There is
// no bounds check: a value cast from outside the enum would read past the array.
const StyleRow& row(TNFontInfo::Style style) { return styles[static_cast<std::size_t>(style)]; }
const NumberRow& row(TNFontInfo::Weight weight) { return weights[static_cast<std::size_t>(weight)]; }
const NumberRow& row(TNFontInfo::Width width) { return widths[static_cast<std::size_t>(width)]; }

// Formats the number through the JSON encoder, so error messages show it as JSON would.
std::string numberText(float value)
{
    return Platform::serializeJSON(Platform::JSONEncoder().encodeToJSON(value));
}

}

std::string_view rawValue(TNFontInfo::Style style) { return row(style).raw; }
float rawValue(TNFontInfo::Weight weight) { return row(weight).raw; }
float rawValue(TNFontInfo::Width width) { return row(width).raw; }

// The match is exact and case-sensitive: "monoSpace" is found, "monospace" is not.
std::optional<TNFontInfo::Style> fontStyleFromRawValue(std::string_view raw)
{
    for (std::size_t i = 0; i < std::size(styles); ++i) {
        if (styles[i].raw == raw)
            return static_cast<TNFontInfo::Style>(i);
    }
    return std::nullopt;
}

std::optional<TNFontInfo::Weight> fontWeightFromRawValue(float raw) { return caseForNumber<TNFontInfo::Weight>(weights, raw); }
std::optional<TNFontInfo::Width> fontWidthFromRawValue(float raw) { return caseForNumber<TNFontInfo::Width>(widths, raw); }

std::string_view title(TNFontInfo::Style style) { return row(style).title; }
std::string_view title(TNFontInfo::Weight weight) { return row(weight).title; }
std::string_view title(TNFontInfo::Width width) { return row(width).title; }
std::string_view cssStyle(TNFontInfo::Style style) { return row(style).css; }
std::string_view cssWeight(TNFontInfo::Weight weight) { return row(weight).css; }
std::string_view cssWidth(TNFontInfo::Width width) { return row(width).css; }

// Each property receives its owner along with its starting value, so the object is passed on while
// still under construction.
TNFontInfo::TNFontInfo(bool variable, std::optional<Style> style, std::optional<Weight> weight, std::optional<Width> width)
    : variable(*this, variable)
    , style(*this, style)
    , weight(*this, weight)
    , width(*this, width)
{
}

// Hands over only the four values, so the constructor ties the new properties to the new object
// and not to the source.
std::shared_ptr<TNFontInfo> TNFontInfo::duplicate(const TNFontInfo& other)
{
    return std::make_shared<TNFontInfo>(other.variable.value(), other.style.value(), other.weight.value(), other.width.value());
}

std::shared_ptr<TNFontInfo> TNFontInfo::fromDescriptor(const Platform::FontDescriptor& descriptor)
{
    using Descriptor = Platform::FontDescriptor;
    // The order sets the priority, as one style can be stored but a font may have several traits:
    // a bold italic font becomes italic.
    static constexpr std::pair<std::uint32_t, Style> traitStyles[] {
        { Descriptor::italicTrait, Style::italic },
        { Descriptor::boldTrait, Style::bold },
        { Descriptor::expandedTrait, Style::expanded },
        { Descriptor::condensedTrait, Style::condensed },
        { Descriptor::monoSpaceTrait, Style::monoSpace },
    };
    // Stays regular when none of the listed traits is set, so a style is present for objects made
    // here.
    Style style = Style::regular;
    for (const auto& [trait, traitStyle] : traitStyles) {
        if (descriptor.symbolicTraits & trait) {
            style = traitStyle;
            break;
        }
    }
    // Weight or width traits that match no table row exactly leave the property empty.
    return std::make_shared<TNFontInfo>(descriptor.hasVariations, style, fontWeightFromRawValue(descriptor.weightTrait),
        fontWidthFromRawValue(descriptor.widthTrait));
}

std::shared_ptr<TNFontInfo> TNFontInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // A missing flag counts as false, and the other missing keys stay empty.
    bool variable = c.decodeIfPresent<bool>("variable").value_or(false);
    std::optional<Style> style;
    if (auto text = c.decodeIfPresent<std::string>("style")) {
        style = fontStyleFromRawValue(*text);
        // A key that is present but unknown must fail here; otherwise it would look the same as a
        // missing one and be lost at the next encode.
        if (!style)
            throw c.dataCorrupted("style", "Cannot initialize Style from invalid String value " + *text);
    }
    std::optional<Weight> weight;
    if (auto number = c.decodeIfPresent<float>("weight")) {
        weight = fontWeightFromRawValue(*number);
        if (!weight)
            throw c.dataCorrupted("weight", "Cannot initialize Weight from invalid Float value " + numberText(*number));
    }
    std::optional<Width> width;
    if (auto number = c.decodeIfPresent<float>("width")) {
        width = fontWidthFromRawValue(*number);
        if (!width)
            throw c.dataCorrupted("width", "Cannot initialize Width from invalid Float value " + numberText(*number));
    }
    return std::make_shared<TNFontInfo>(variable, style, weight, width);
}

void TNFontInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("variable", variable.value());
    // Tests whether a value is set, not what it is, so the first enum case is written as well.
    // Unset properties leave out their key, which decode reads back as empty.
    if (auto value = style.value())
        c.encode("style", rawValue(*value));
    if (auto value = weight.value())
        c.encode("weight", rawValue(*value));
    if (auto value = width.value())
        c.encode("width", rawValue(*value));
}

}
