#pragma once

#include "TNTailwind/Forward.h"

#include <TNZelvoExtensions/TNThemeColorValue.h>

#include <optional>
#include <string>

namespace TNTailwind {

/// The Tailwind colour tokens of a theme colour value, such as "primary-500".
struct TailwindColorNames {
    std::optional<std::string> light;
    std::optional<std::string> dark;

    friend bool operator==(const TailwindColorNames&, const TailwindColorNames&) = default;
};

/// Each side's strip token (a standard colour name as it is, otherwise the found strip's token) followed by
/// "-" and the shade. A side has no token when its strip is "none", is not found, or its token belongs to no
/// strip of the theme's combined list; the dark side also when it has no strip or no shade. Builds the combined
/// strip list on each call.
TailwindColorNames tailwindColorNames(const std::optional<TNZelvoExtensions::TNThemeColorValue>& value, const ZelvoTheme& theme);

}
