#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

/// An RGBA colour in extended sRGB: components are not clamped, so values below 0 or above 1 are kept.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    /// The stored text form: the four components as decimal numbers separated by single blanks, each
    /// written in its shortest form that reads back to the same double ("1 0.5 0 1").
    std::string stringRepresentation() const;

    /// Reads the stored text form: three or four numbers separated by white space (a missing alpha is 1),
    /// optionally enclosed in square brackets. Gives nothing for any other text.
    static std::optional<Color> fromString(std::string_view text);

    friend bool operator==(const Color&, const Color&) = default;
};

}
