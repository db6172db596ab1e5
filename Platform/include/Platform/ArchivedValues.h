#pragma once

// Values of the platform classes that keyed archives hold, as the unarchiver delivers them.

#include "Platform/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

/// A colour as archived: its colour space and components, kept as they were. Its RGBA form follows one rule:
/// - RGB spaces (calibrated, device, generic, sRGB): the components as sRGB;
/// - white spaces (calibrated, device, generic grey): a grey of that white;
/// - CMYK: red (1-c)(1-k), green (1-m)(1-k), blue (1-y)(1-k);
/// - a catalogue colour: its archived RGB fallback when it has one, else no RGB form.
/// A missing alpha is 1.
struct ArchivedColor {
    enum class Space { rgb, white, cmyk, catalog };

    Space space = Space::rgb;
    /// rgb: r g b a; white: w a; cmyk: c m y k a; catalog: none.
    std::vector<double> components;
    std::string catalogName;
    std::string colorName;
    /// A catalogue colour's archived fallback, already in RGB.
    std::optional<Color> fallback;

    static ArchivedColor rgb(double red, double green, double blue, double alpha = 1) { return { Space::rgb, { red, green, blue, alpha }, {}, {}, {} }; }

    std::optional<Color> rgba() const;

    bool operator==(const ArchivedColor&) const = default;
};

/// A font as archived: face name, point size and the archive's flags. Bold and italic come from the face name.
struct ArchivedFont {
    std::string name;
    double pointSize = 12;
    std::int64_t flags = 16;

    /// AttributedText's trait bits, by the face name's words ("Bold", "Black", "Heavy"; "Italic", "Oblique").
    std::uint32_t symbolicTraits() const;

    bool operator==(const ArchivedFont&) const = default;
};

/// The bold and italic trait bits a face name implies (AttributedText::boldTrait, italicTrait).
std::uint32_t fontTraitsForName(std::string_view name);

}
