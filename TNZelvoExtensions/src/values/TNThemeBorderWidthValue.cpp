/*
 * Builds the utility classes for the widths of a border's four sides and carries the value through
 * JSON. Each side's pixel number and caller-supplied name go to BorderClasses::entry with the
 * custom flag, and join merges the entries with the prefix and format. The width ids play no part
 * in building classes; they are just read and written.
 */
#include "TNZelvoExtensions/TNThemeBorderWidthValue.h"

#include "TNZelvoExtensions/IntegerConversion.h"
#include "values/BorderClasses.h"

#include <Platform/JSONCoding.h>

namespace TNZelvoExtensions {

namespace {

// A side without a number counts as 0 pixels, the same as a side explicitly set to 0.
std::int64_t pixels(const std::optional<float>& number)
{
    return number ? truncatedInt64(*number) : 0;
}

}

std::int64_t TNThemeBorderWidthValue::topValue() const { return pixels(top); }
std::int64_t TNThemeBorderWidthValue::rightValue() const { return pixels(right); }
std::int64_t TNThemeBorderWidthValue::bottomValue() const { return pixels(bottom); }
std::int64_t TNThemeBorderWidthValue::leftValue() const { return pixels(left); }

// The names arrive as top, bottom, left, right, which differs from the top, right, bottom, left
// order of the entries below. Match them by name and not by position when editing either list.
std::string TNThemeBorderWidthValue::classes(std::string_view prefix, const std::optional<std::string>& format, std::string_view topName,
    std::string_view bottomName, std::string_view leftName, std::string_view rightName) const
{
    using BorderClasses::entry;
    bool custom = useCustomBorderWidth;
    return BorderClasses::join({ entry("border-t", custom, topValue(), topName), entry("border-r", custom, rightValue(), rightName),
                                   entry("border-b", custom, bottomValue(), bottomName), entry("border-l", custom, leftValue(), leftName) },
        prefix, format);
}

TNThemeBorderWidthValue TNThemeBorderWidthValue::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    TNThemeBorderWidthValue value;
    // Decoding fails without this flag, while the ids and numbers are optional and stay unset when
    // their keys are absent.
    value.useCustomBorderWidth = c.decode<bool>("useCustomBorderWidth");
    value.topBorderWidthId = c.decodeIfPresent<std::string>("topBorderWidthId");
    value.rightBorderWidthId = c.decodeIfPresent<std::string>("rightBorderWidthId");
    value.bottomBorderWidthId = c.decodeIfPresent<std::string>("bottomBorderWidthId");
    value.leftBorderWidthId = c.decodeIfPresent<std::string>("leftBorderWidthId");
    value.top = c.decodeIfPresent<float>("top");
    value.right = c.decodeIfPresent<float>("right");
    value.bottom = c.decodeIfPresent<float>("bottom");
    value.left = c.decodeIfPresent<float>("left");
    return value;
}

void TNThemeBorderWidthValue::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // The flag is written unconditionally because decode requires it.
    c.encode("useCustomBorderWidth", useCustomBorderWidth);
    c.encodeIfPresent("topBorderWidthId", topBorderWidthId);
    c.encodeIfPresent("rightBorderWidthId", rightBorderWidthId);
    c.encodeIfPresent("bottomBorderWidthId", bottomBorderWidthId);
    c.encodeIfPresent("leftBorderWidthId", leftBorderWidthId);
    c.encodeIfPresent("top", top);
    c.encodeIfPresent("right", right);
    c.encodeIfPresent("bottom", bottom);
    c.encodeIfPresent("left", left);
}

}
