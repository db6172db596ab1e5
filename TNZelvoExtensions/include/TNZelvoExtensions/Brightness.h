#pragma once

#include <Platform/Forward.h>

#include <array>
#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace TNZelvoExtensions {

/// The shade scale of a theme colour, 50 ... 950: the numbers that appear in Tailwind colour classes.
/// Stored and exchanged as the raw value (a bare JSON integer).
struct Brightness {
    enum Case : int {
        fifty = 50,
        oneHunred = 100,
        twoHunred = 200,
        threeHunred = 300,
        fourHunred = 400,
        fiveHunred = 500,
        sixHunred = 600,
        sevenHunred = 700,
        eightHunred = 800,
        nineHunred = 900,
        nineHunredFifty = 950,
    };

    constexpr Brightness(Case value)
        : value(value)
    {
    }

    static constexpr std::array<Case, 11> allCases { fifty, oneHunred, twoHunred, threeHunred, fourHunred, fiveHunred,
        sixHunred, sevenHunred, eightHunred, nineHunred, nineHunredFifty };

    /// The case with exactly this raw value.
    static std::optional<Brightness> fromRawValue(int rawValue);
    /// A fraction 0...1 in tenths (0.95 and up: 950); anything outside 0...1, NaN included, gives 500.
    static Brightness fromBrightness(double brightness);
    /// The case at index 0...10 of allCases; 500 for any other index.
    static Brightness brightnessFromInt(int index);

    constexpr int rawValue() const { return value; }
    std::string title() const { return std::to_string(rawValue()); }
    std::string stringValue() const { return title(); }

    friend constexpr bool operator==(Brightness, Brightness) = default;
    friend constexpr auto operator<=>(Brightness a, Brightness b) { return a.rawValue() <=> b.rawValue(); }

    /// Throws DecodingError: typeMismatch for anything but an integer, dataCorrupted off the scale.
    static Brightness decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    Case value;
};

}

template <>
struct std::hash<TNZelvoExtensions::Brightness> {
    std::size_t operator()(TNZelvoExtensions::Brightness b) const noexcept { return std::hash<int>()(b.rawValue()); }
};
