/*
 * Maps raw numbers, fractions and list indexes to the steps of two scales, brightness and font
 * weight, and reads and writes them as plain integers. Out-of-range fractions and indexes settle
 * on the middle step, whereas an unknown raw value gives no result, and decoding turns that into
 * an error. Both scales share the lookup and decoding templates.
 */
#include "TNZelvoExtensions/Brightness.h"
#include "TNZelvoExtensions/FontWeight.h"

#include <Platform/JSONCoding.h>

#include <algorithm>

namespace TNZelvoExtensions {

namespace {

// Scale must provide allCases with elements comparable to int, and be constructible from such an
// element.
template <typename Scale>
std::optional<Scale> caseWithRawValue(int rawValue)
{
    auto found = std::find_if(Scale::allCases.begin(), Scale::allCases.end(), [&](auto c) { return c == rawValue; });
    if (found == Scale::allCases.end())
        return std::nullopt;
    return Scale(*found);
}

template <typename Scale>
Scale decodeScale(const Platform::Decoder& decoder, std::string_view name)
{
    auto rawValue = decoder.decode<std::int64_t>();
    // Checked before narrowing, because 4294967396 cut to 32 bits would pass as 100.
    if (rawValue >= INT32_MIN && rawValue <= INT32_MAX)
        if (auto scale = Scale::fromRawValue(static_cast<int>(rawValue)))
            return *scale;
    throw decoder.dataCorrupted("Cannot initialize " + std::string(name) + " from invalid Int value " + std::to_string(rawValue));
}

}

std::optional<Brightness> Brightness::fromRawValue(int rawValue)
{
    return caseWithRawValue<Brightness>(rawValue);
}

// Lower bounds are inclusive and upper bounds exclusive, except that 1 itself belongs to the last
// step. The top tenth is split: 0.92 gives nineHunred, 0.95 gives nineHunredFifty. Values outside
// 0 to 1 give fiveHunred.
Brightness Brightness::fromBrightness(double b)
{
    // Comparisons with NaN are false, so NaN falls through to the default.
    if (b >= 0 && b < 0.1) return fifty;
    if (b >= 0.1 && b < 0.2) return oneHunred;
    if (b >= 0.2 && b < 0.3) return twoHunred;
    if (b >= 0.3 && b < 0.4) return threeHunred;
    if (b >= 0.4 && b < 0.5) return fourHunred;
    if (b >= 0.5 && b < 0.6) return fiveHunred;
    if (b >= 0.6 && b < 0.7) return sixHunred;
    if (b >= 0.7 && b < 0.8) return sevenHunred;
    if (b >= 0.8 && b < 0.9) return eightHunred;
    if (b >= 0.9 && b < 0.95) return nineHunred;
    if (b >= 0.95 && b <= 1) return nineHunredFifty;
    return fiveHunred;
}

Brightness Brightness::brightnessFromInt(int index)
{
    // Must come before the cast below, which would turn a negative index into a huge one.
    if (index < 0 || index >= static_cast<int>(allCases.size()))
        return fiveHunred;
    return allCases[static_cast<std::size_t>(index)];
}

Brightness Brightness::decode(const Platform::Decoder& decoder)
{
    return decodeScale<Brightness>(decoder, "Brightness");
}

void Brightness::encode(Platform::Encoder& encoder) const
{
    encoder.encode(rawValue());
}

std::optional<FontWeight> FontWeight::fromRawValue(int rawValue)
{
    return caseWithRawValue<FontWeight>(rawValue);
}

// Unlike Brightness, this scale has no step below 0.1, so 0.05 gives the default fiveHunred and
// not the thinnest weight. The top step covers 0.9 through 1.
FontWeight FontWeight::fromBrightness(double b)
{
    if (b >= 0.1 && b < 0.2) return oneHunred;
    if (b >= 0.2 && b < 0.3) return twoHunred;
    if (b >= 0.3 && b < 0.4) return threeHunred;
    if (b >= 0.4 && b < 0.5) return fourHunred;
    if (b >= 0.5 && b < 0.6) return fiveHunred;
    if (b >= 0.6 && b < 0.7) return sixHunred;
    if (b >= 0.7 && b < 0.8) return sevenHunred;
    if (b >= 0.8 && b < 0.9) return eightHunred;
    if (b >= 0.9 && b <= 1) return nineHunred;
    return fiveHunred;
}

// The index selects from Brightness::allCases and the result is a Brightness. The list must keep
// at least ten entries for index 9 to stay valid.
Brightness FontWeight::weightFromInt(int index)
{
    if (index < 0 || index > 9)
        return Brightness::fiveHunred;
    return Brightness::allCases[static_cast<std::size_t>(index)];
}

std::string_view FontWeight::tailwindClass() const
{
    // Without a default label, compilers can warn when a new weight lacks a case; the return after
    // the switch covers values that match none.
    switch (value) {
    case oneHunred: return "font-thin";
    case twoHunred: return "font-extralight";
    case threeHunred: return "font-light";
    case fourHunred: return "font-normal";
    case fiveHunred: return "font-medium";
    case sixHunred: return "font-semibold";
    case sevenHunred: return "font-bold";
    case eightHunred: return "font-extrabold";
    case nineHunred: return "font-black";
    }
    return "font-normal";
}

FontWeight FontWeight::decode(const Platform::Decoder& decoder)
{
    return decodeScale<FontWeight>(decoder, "FontWeight");
}

void FontWeight::encode(Platform::Encoder& encoder) const
{
    encoder.encode(rawValue());
}

}
