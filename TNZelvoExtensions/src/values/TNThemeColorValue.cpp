/*
 * Reads and writes a theme colour as JSON, with a required strip id and shade and an optional dark
 * counterpart for each.
 */
#include "TNZelvoExtensions/TNThemeColorValue.h"

#include <Platform/JSONCoding.h>

namespace TNZelvoExtensions {

TNThemeColorValue TNThemeColorValue::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // Values are matched by position, so this order has to follow the fields of TNThemeColorValue.
    return TNThemeColorValue {
        c.decode<std::string>("colorStripId"),
        c.decode<Brightness>("shade"),
        c.decodeIfPresent<std::string>("darkColorStripId"),
        c.decodeIfPresent<Brightness>("darkShade"),
    };
}

void TNThemeColorValue::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("colorStripId", colorStripId);
    c.encode("shade", shade);
    c.encodeIfPresent("darkColorStripId", darkColorStripId);
    c.encodeIfPresent("darkShade", darkShade);
}

}
