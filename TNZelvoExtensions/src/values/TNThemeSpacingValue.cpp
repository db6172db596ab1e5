/*
 * Turns the spacing of four sides into utility classes for padding, margin, gap or translation,
 * and carries the value through JSON. classesForMode is the entry point that picks one of the four
 * builders by name and joins its list into a single prefixed string. Each builder then chooses
 * between the stored pixel numbers and the names passed by the caller, depending on
 * useCustomSpacing. The spacing ids, the link flags and the custom text have no effect on the
 * classes; they only pass through decode and encode.
 */
#include "TNZelvoExtensions/TNThemeSpacingValue.h"

#include "TNZelvoExtensions/IntegerConversion.h"

#include <Platform/JSONCoding.h>

namespace TNZelvoExtensions {

namespace {

// Unset sides count as 0, so custom spacing still emits a class for them, such as "pt-[0px]".
std::int64_t pixels(const std::optional<float>& number)
{
    return number ? truncatedInt64(*number) : 0;
}

// The utility already ends in its dash, so "pt-" and "4" give "pt-4".
std::string named(std::string_view utility, std::string_view name)
{
    return std::string(utility) + std::string(name);
}

// The sign stays inside the brackets: "mt-" and -8 give "mt-[-8px]".
std::string arbitrary(std::string_view utility, std::int64_t value)
{
    return std::string(utility) + "[" + std::to_string(value) + "px]";
}

}

std::int64_t TNThemeSpacingValue::topValue() const { return pixels(top); }
std::int64_t TNThemeSpacingValue::bottomValue() const { return pixels(bottom); }
std::int64_t TNThemeSpacingValue::leftValue() const { return pixels(left); }
std::int64_t TNThemeSpacingValue::rightValue() const { return pixels(right); }

// Returns one class per side in the order top, bottom, left, right. In custom mode the names are
// ignored, and otherwise the numbers are.
std::vector<std::string> TNThemeSpacingValue::classesForPadding(std::string_view topName, std::string_view bottomName,
    std::string_view leftName, std::string_view rightName) const
{
    if (useCustomSpacing)
        return { arbitrary("pt-", topValue()), arbitrary("pb-", bottomValue()), arbitrary("pl-", leftValue()), arbitrary("pr-", rightValue()) };
    return { named("pt-", topName), named("pb-", bottomName), named("pl-", leftName), named("pr-", rightName) };
}

// Follows the same pattern as padding. The negation flags aren't consulted, so a named margin
// comes out just as its name says.
std::vector<std::string> TNThemeSpacingValue::classesForMargin(std::string_view topName, std::string_view bottomName,
    std::string_view leftName, std::string_view rightName) const
{
    if (useCustomSpacing)
        return { arbitrary("mt-", topValue()), arbitrary("mb-", bottomValue()), arbitrary("ml-", leftValue()), arbitrary("mr-", rightValue()) };
    return { named("mt-", topName), named("mb-", bottomName), named("ml-", leftName), named("mr-", rightName) };
}

// A gap has two axes, so the left side supplies the horizontal gap and the top side the vertical
// one. The bottom and right names are accepted only to keep the same parameter order as the other
// builders.
std::vector<std::string> TNThemeSpacingValue::classesForGap(std::string_view topName, std::string_view, std::string_view leftName,
    std::string_view) const
{
    if (useCustomSpacing)
        return { arbitrary("gap-x-", leftValue()), arbitrary("gap-y-", topValue()) };
    return { named("gap-x-", leftName), named("gap-y-", topName) };
}

std::vector<std::string> TNThemeSpacingValue::classesForTranslate(std::string_view topName, std::string_view,
    std::string_view leftName, std::string_view) const
{
    // Custom numbers carry their own sign; only named steps are negated by the flags.
    if (useCustomSpacing)
        return { arbitrary("translate-x-", leftValue()), arbitrary("translate-y-", topValue()) };
    // An unset flag means not negated. With leftSpacingNegated true, topSpacingNegated unset, left
    // name "4" and top name "2", the result is "-translate-x-4" and "translate-y-2".
    bool negateX = leftSpacingNegated.value_or(false);
    bool negateY = topSpacingNegated.value_or(false);
    return { named(negateX ? "-translate-x-" : "translate-x-", leftName), named(negateY ? "-translate-y-" : "translate-y-", topName) };
}

// Any mode other than "margin", "gap" and "translate" yields padding, including an empty or
// misspelt one.
std::string TNThemeSpacingValue::classesForMode(std::string_view mode, std::string_view prefix, std::string_view topName,
    std::string_view bottomName, std::string_view leftName, std::string_view rightName) const
{
    std::vector<std::string> classes;
    if (mode == "margin")
        classes = classesForMargin(topName, bottomName, leftName, rightName);
    else if (mode == "gap")
        classes = classesForGap(topName, bottomName, leftName, rightName);
    else if (mode == "translate")
        classes = classesForTranslate(topName, bottomName, leftName, rightName);
    else
        classes = classesForPadding(topName, bottomName, leftName, rightName);

    std::string joined;
    for (const auto& utility : classes) {
        if (!joined.empty())
            joined += ' ';
        // The prefix is repeated before each class, since one such as "md:" applies only to the
        // class it is attached to. Mode "gap" with custom left 8 and top 4 gives "md:gap-x-[8px]
        // md:gap-y-[4px]".
        joined += prefix;
        joined += utility;
    }
    return joined;
}

TNThemeSpacingValue TNThemeSpacingValue::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    TNThemeSpacingValue value;
    // This is the only key that must be present; the others stay unset when missing.
    value.useCustomSpacing = c.decode<bool>("useCustomSpacing");
    value.singleId = c.decodeIfPresent<std::string>("singleId");
    value.topSpacingId = c.decodeIfPresent<std::string>("topSpacingId");
    value.bottomSpacingId = c.decodeIfPresent<std::string>("bottomSpacingId");
    value.leftSpacingId = c.decodeIfPresent<std::string>("leftSpacingId");
    value.rightSpacingId = c.decodeIfPresent<std::string>("rightSpacingId");
    value.singleSpacingNegated = c.decodeIfPresent<bool>("singleSpacingNegated");
    value.topSpacingNegated = c.decodeIfPresent<bool>("topSpacingNegated");
    value.leftSpacingNegated = c.decodeIfPresent<bool>("leftSpacingNegated");
    value.custom = c.decodeIfPresent<std::string>("custom");
    value.top = c.decodeIfPresent<float>("top");
    value.bottom = c.decodeIfPresent<float>("bottom");
    value.left = c.decodeIfPresent<float>("left");
    value.right = c.decodeIfPresent<float>("right");
    value.linkVertical = c.decodeIfPresent<bool>("linkVertical");
    value.linkHorizontal = c.decodeIfPresent<bool>("linkHorizontal");
    return value;
}

void TNThemeSpacingValue::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // Unset optionals go through encodeIfPresent, so that decode can tell "not set" from 0 or
    // false after a round trip.
    c.encode("useCustomSpacing", useCustomSpacing);
    c.encodeIfPresent("singleId", singleId);
    c.encodeIfPresent("topSpacingId", topSpacingId);
    c.encodeIfPresent("bottomSpacingId", bottomSpacingId);
    c.encodeIfPresent("leftSpacingId", leftSpacingId);
    c.encodeIfPresent("rightSpacingId", rightSpacingId);
    c.encodeIfPresent("singleSpacingNegated", singleSpacingNegated);
    c.encodeIfPresent("topSpacingNegated", topSpacingNegated);
    c.encodeIfPresent("leftSpacingNegated", leftSpacingNegated);
    c.encodeIfPresent("custom", custom);
    c.encodeIfPresent("top", top);
    c.encodeIfPresent("bottom", bottom);
    c.encodeIfPresent("left", left);
    c.encodeIfPresent("right", right);
    c.encodeIfPresent("linkVertical", linkVertical);
    c.encodeIfPresent("linkHorizontal", linkHorizontal);
}

}
