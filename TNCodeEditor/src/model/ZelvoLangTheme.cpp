/*
 * Prints five observable colours as theme rule lines; each call reads their current values,
 * converts them with colorText and, in printTheme, splits the joined text again.
 */
#include "TNCodeEditor/ZelvoLangTheme.h"

#include "Platform/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace TNCodeEditor {

std::string ZelvoLangTheme::colorText(const Platform::Color& color)
{
    auto component = [](double value) {
        // clamp would let NaN through, and converting NaN to unsigned is undefined, so it counts
        // as 0.
        if (std::isnan(value))
            value = 0;
        return static_cast<unsigned>(std::clamp(value, 0.0, 1.0) * 255); // truncated: 127.5 gives 127
    };
    // Holds "#", six digits and the terminator; the clamping keeps each component to two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", component(color.red), component(color.green), component(color.blue));
    return text;
}

std::string ZelvoLangTheme::themeText() const
{
    auto rule = [](const char* token, const Platform::Color& color) {
        return std::string("{ token: '") + token + "', foreground: '" + colorText(color) + "' }";
    };
    return rule("zelvoCommand", function.value()) + ",\n" + rule("zelvoCondition", condition.value()) + ",\n"
        + rule("zelvoVariable", variable.value()) + ",\n" + rule("zelvoParameter", parameter.value()) + ",\n"
        + rule("zelvoText", text.value());
}

void ZelvoLangTheme::printTheme() const
{
    std::string lines = themeText();
    size_t start = 0;
    while (true) {
        size_t end = lines.find('\n', start);
        Platform::printLine(std::string_view(lines).substr(start, end == std::string::npos ? std::string::npos : end - start));
        // The text has no final line feed, so the last rule is printed before the loop ends.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

}
