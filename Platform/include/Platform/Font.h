#pragma once

#include <optional>
#include <string>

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

    bool operator==(const Font&) const = default;
};

}
