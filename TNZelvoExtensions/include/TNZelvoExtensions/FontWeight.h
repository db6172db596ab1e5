#pragma once

#include "TNZelvoExtensions/Brightness.h"

#include <Platform/Forward.h>

#include <array>
#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoExtensions {

/// The font weight scale 100 ... 900 with the Tailwind class of each step. Stored as the raw value.
struct FontWeight {
    enum Case : int {
        oneHunred = 100,
        twoHunred = 200,
        threeHunred = 300,
        fourHunred = 400,
        fiveHunred = 500,
        sixHunred = 600,
        sevenHunred = 700,
        eightHunred = 800,
        nineHunred = 900,
    };

    constexpr FontWeight(Case value)
        : value(value)
    {
    }

    static constexpr std::array<Case, 9> allCases { oneHunred, twoHunred, threeHunred, fourHunred, fiveHunred, sixHunred,
        sevenHunred, eightHunred, nineHunred };

    static std::optional<FontWeight> fromRawValue(int rawValue);
    /// A fraction in tenths from 0.1 (100) to 1 (900); below 0.1, above 1 and NaN give 500.
    static FontWeight fromBrightness(double brightness);
    /// The Brightness at case index 0...9 (50 ... 900); 500 for any other integer.
    static Brightness weightFromInt(int index);

    constexpr int rawValue() const { return value; }
    /// 1 for 100 ... 9 for 900.
    constexpr int intValue() const { return value / 100; }
    std::string title() const { return std::to_string(rawValue()); }
    std::string_view tailwindClass() const;

    friend constexpr bool operator==(FontWeight, FontWeight) = default;
    friend constexpr auto operator<=>(FontWeight a, FontWeight b) { return a.rawValue() <=> b.rawValue(); }

    /// Throws DecodingError: typeMismatch for anything but an integer, dataCorrupted off the scale.
    static FontWeight decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    Case value;
};

}

template <>
struct std::hash<TNZelvoExtensions::FontWeight> {
    std::size_t operator()(TNZelvoExtensions::FontWeight w) const noexcept { return std::hash<int>()(w.rawValue()); }
};
