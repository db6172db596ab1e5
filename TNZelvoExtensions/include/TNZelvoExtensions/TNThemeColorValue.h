#pragma once

#include "TNZelvoExtensions/Brightness.h"

#include <Platform/Forward.h>

#include <optional>
#include <string>

namespace TNZelvoExtensions {

/// A reference to a colour of the site's theme: a colour strip and a shade, optionally another pair for the
/// dark appearance. A default-made value is strip "brand", shade 500, no dark pair.
struct TNThemeColorValue {
    std::string colorStripId = "brand";
    Brightness shade = Brightness::fiveHunred;
    std::optional<std::string> darkColorStripId;
    std::optional<Brightness> darkShade;

    friend bool operator==(const TNThemeColorValue&, const TNThemeColorValue&) = default;

    /// "colorStripId" and "shade" are required (no default is substituted); the dark pair is optional, null
    /// reading as absent. Throws Platform::DecodingError.
    static TNThemeColorValue decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
