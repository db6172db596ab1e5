#pragma once

#include "Platform/Data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

/// What the platform's font descriptors tell of one face in a font file, read with FreeType.
///
/// Normalised traits (-1 to 1) come from the face's OS/2 table:
///
/// | usWeightClass | weight trait |      | usWidthClass | width trait |
/// |---------------|--------------|------|--------------|-------------|
/// | 100 Thin      | -0.4         |      | 1 ultra-condensed | -0.4   |
/// | 200 ExtraLight| -0.315       |      | 2 extra-condensed | -0.3   |
/// | 300 Light     | -0.23        |      | 3 condensed       | -0.2   |
/// | 400 Regular   | 0            |      | 4 semi-condensed  | -0.1   |
/// | 500 Medium    | 0.2          |      | 5 normal          | 0      |
/// | 600 SemiBold  | 0.3          |      | 6 semi-expanded   | 0.1    |
/// | 700 Bold      | 0.4          |      | 7 expanded        | 0.2    |
/// | 800 ExtraBold | 0.6          |      | 8 extra-expanded  | 0.3    |
/// | 900 Black     | 0.8          |      | 9 ultra-expanded  | 0.4    |
/// | 1000          | 1            |      |                   |        |
///
/// Weight classes between two rows are interpolated linearly (so they match no row exactly), classes below 100
/// read as 100 and above 1000 as 1000. Each number is the single-precision value of the decimal shown. A face
/// without an OS/2 table has weight 0.4 when its style is flagged bold, else 0, and width 0; an unknown width
/// class reads as normal.
struct FontDescriptor {
    /// Symbolic trait bits.
    static constexpr std::uint32_t italicTrait = 1;
    static constexpr std::uint32_t boldTrait = 2;
    static constexpr std::uint32_t expandedTrait = 0x20;
    static constexpr std::uint32_t condensedTrait = 0x40;
    static constexpr std::uint32_t monoSpaceTrait = 0x400;

    std::string familyName;
    std::string styleName;
    /// Empty when the face has none.
    std::string postScriptName;
    /// italic: the face is flagged italic or oblique; bold: flagged bold; expanded and condensed: a width class
    /// above or below 5; monoSpace: every glyph has the same advance.
    std::uint32_t symbolicTraits = 0;
    float weightTrait = 0;
    float widthTrait = 0;
    /// The face has variation axes.
    bool hasVariations = false;

    /// One descriptor per face of the bytes (a font collection has several), in order; empty when the bytes
    /// hold no scalable font.
    static std::vector<FontDescriptor> fromData(const Data& data);

    /// The weight trait of an OS/2 weight class (table above).
    static float weightTraitForClass(unsigned weightClass);
    /// The width trait of an OS/2 width class (table above); 0 outside 1 to 9.
    static float widthTraitForClass(unsigned widthClass);

    bool operator==(const FontDescriptor&) const = default;
};

}
