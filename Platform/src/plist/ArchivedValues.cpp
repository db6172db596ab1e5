/*
 * Converts an archived color to red, green, blue and alpha according to its color space, and
 * derives bold and italic traits from the words in a font's name.
 */
#include "Platform/ArchivedValues.h"

#include "Platform/AttributedText.h"

#include <algorithm>
#include <cctype>

namespace Platform {

// Too few components for the space give no color. Alpha is the one component that may be missing,
// and then counts as 1.
std::optional<Color> ArchivedColor::rgba() const
{
    auto component = [&](std::size_t index, double fallback) { return index < components.size() ? components[index] : fallback; };
    switch (space) {
    case Space::rgb:
        if (components.size() < 3)
            return std::nullopt;
        return Color { components[0], components[1], components[2], component(3, 1) };
    case Space::white:
        if (components.empty())
            return std::nullopt;
        return Color { components[0], components[0], components[0], component(1, 1) };
    case Space::cmyk: {
        if (components.size() < 4)
            return std::nullopt;
        // Cyan 0, magenta 0.5, yellow 1 and black 0.2 give a factor of 0.8, hence 0.8, 0.4 and 0.
        double black = 1 - components[3];
        return Color { (1 - components[0]) * black, (1 - components[1]) * black, (1 - components[2]) * black, component(4, 1) };
    }
    case Space::catalog:
        return fallback;
    }
    return std::nullopt;
}

namespace {

bool containsWord(const std::string& lowered, std::initializer_list<std::string_view> words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return lowered.find(word) != std::string::npos; });
}

}

std::uint32_t fontTraitsForName(std::string_view name)
{
    std::string lowered(name);
    // The lambda takes `unsigned char` because `std::tolower` is undefined for negative values.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::uint32_t traits = 0;
    // Matches anywhere in the name, so "Semibold" counts as bold and "BoldOblique" gets both
    // traits.
    if (containsWord(lowered, { "bold", "black", "heavy" }))
        traits |= AttributedText::boldTrait;
    if (containsWord(lowered, { "italic", "oblique" }))
        traits |= AttributedText::italicTrait;
    return traits;
}

std::uint32_t ArchivedFont::symbolicTraits() const { return fontTraitsForName(name); }

}
