#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

/// A font as family name, point size and symbolic traits, standing for the platform's font class.
/// Installed faces are found through fontconfig.
struct Font {
    /// Symbolic trait bits.
    static constexpr unsigned italicTrait = 1;
    static constexpr unsigned boldTrait = 2;

    std::string familyName;
    double pointSize = 12;
    unsigned symbolicTraits = 0;

    /// The same family and size with exactly `traits` (italicTrait, boldTrait or both); absent when no
    /// installed face of the family has them. A face counts as italic when slanted (italic or oblique)
    /// and as bold from weight 700 on; a variable face when its range reaches there.
    std::optional<Font> withSymbolicTraits(unsigned traits) const;

    /// The installed face called `name` at `pointSize`: a PostScript name, else a full name, else a family
    /// (its upright regular face when it has one), compared as fontconfig compares names (ignoring case).
    /// Absent when no installed face has the name. The result carries the face's family and traits.
    static std::optional<Font> named(std::string_view name, double pointSize);

    bool operator==(const Font&) const = default;
};

}
