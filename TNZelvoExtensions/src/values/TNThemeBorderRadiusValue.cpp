/*
 * Turns four corner radii into one string of utility classes and carries the whole value through
 * JSON. For each corner, classes hands BorderClasses::entry both the custom pixel number and the
 * name supplied by the caller, together with the custom flag, and join combines the four results
 * with the prefix and format. The stored radius ids are only read and written here, so a caller
 * has to supply the names itself.
 */
#include "TNZelvoExtensions/TNThemeBorderRadiusValue.h"

#include "TNZelvoExtensions/IntegerConversion.h"
#include "values/BorderClasses.h"

#include <Platform/JSONCoding.h>

namespace TNZelvoExtensions {

namespace {

// An unset number becomes 0, so after this call it can't be told apart from a stored 0.
std::int64_t pixels(const std::optional<float>& number)
{
    return number ? truncatedInt64(*number) : 0;
}

}

// These accessors ignore useCustomBorderRadius and return the stored number either way; the flag
// is applied separately in classes.
std::int64_t TNThemeBorderRadiusValue::topLeftValue() const { return pixels(topLeft); }
std::int64_t TNThemeBorderRadiusValue::topRightValue() const { return pixels(topRight); }
std::int64_t TNThemeBorderRadiusValue::bottomLeftValue() const { return pixels(bottomLeft); }
std::int64_t TNThemeBorderRadiusValue::bottomRightValue() const { return pixels(bottomRight); }

// The names are taken as top left, top right, bottom left, bottom right. All four share one type,
// so swapped arguments still compile and put the names on the wrong corners.
std::string TNThemeBorderRadiusValue::classes(std::string_view prefix, const std::optional<std::string>& format,
    std::string_view topLeftName, std::string_view topRightName, std::string_view bottomLeftName, std::string_view bottomRightName) const
{
    using BorderClasses::entry;
    bool custom = useCustomBorderRadius;
    return BorderClasses::join({ entry("rounded-tl", custom, topLeftValue(), topLeftName),
                                   entry("rounded-tr", custom, topRightValue(), topRightName),
                                   entry("rounded-bl", custom, bottomLeftValue(), bottomLeftName),
                                   entry("rounded-br", custom, bottomRightValue(), bottomRightName) },
        prefix, format);
}

TNThemeBorderRadiusValue TNThemeBorderRadiusValue::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    TNThemeBorderRadiusValue value;
    // The flag is the one required key. The ids and numbers may each be missing and then stay
    // unset, which the pixel accessors report as 0.
    value.useCustomBorderRadius = c.decode<bool>("useCustomBorderRadius");
    value.topLeftBorderRadiusId = c.decodeIfPresent<std::string>("topLeftBorderRadiusId");
    value.topRightBorderRadiusId = c.decodeIfPresent<std::string>("topRightBorderRadiusId");
    value.bottomLeftBorderRadiusId = c.decodeIfPresent<std::string>("bottomLeftBorderRadiusId");
    value.bottomRightBorderRadiusId = c.decodeIfPresent<std::string>("bottomRightBorderRadiusId");
    value.topLeft = c.decodeIfPresent<float>("topLeft");
    value.topRight = c.decodeIfPresent<float>("topRight");
    value.bottomLeft = c.decodeIfPresent<float>("bottomLeft");
    value.bottomRight = c.decodeIfPresent<float>("bottomRight");
    return value;
}

void TNThemeBorderRadiusValue::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // The keys have to match those in decode letter for letter, or a field is lost when a value is
    // saved and read back.
    c.encode("useCustomBorderRadius", useCustomBorderRadius);
    c.encodeIfPresent("topLeftBorderRadiusId", topLeftBorderRadiusId);
    c.encodeIfPresent("topRightBorderRadiusId", topRightBorderRadiusId);
    c.encodeIfPresent("bottomLeftBorderRadiusId", bottomLeftBorderRadiusId);
    c.encodeIfPresent("bottomRightBorderRadiusId", bottomRightBorderRadiusId);
    c.encodeIfPresent("topLeft", topLeft);
    c.encodeIfPresent("topRight", topRight);
    c.encodeIfPresent("bottomLeft", bottomLeft);
    c.encodeIfPresent("bottomRight", bottomRight);
}

}
