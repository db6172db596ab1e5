/*
 * Stores five string maps, reads and writes them as JSON, and computes a hash from their contents.
 */
#include "TNZelvoExtensions/TNValueMappings.h"

#include <Platform/JSONCoding.h>

namespace TNZelvoExtensions {

namespace {

// The result depends on the order of the arguments, so swapping a key with its value changes the
// hash in general. Unsigned overflow simply wraps.
std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t hashOf(const TNValueMappings::Map& map)
{
    // The map is ordered, so walking it gives the same sequence for equal contents.
    std::size_t seed = map.size();
    std::hash<std::string> hash;
    for (const auto& [key, value] : map)
        seed = combine(combine(seed, hash(key)), hash(value));
    return seed;
}

}

TNValueMappings TNValueMappings::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // All five arguments have the same type, so their order must match the constructor; a swap
    // would compile unnoticed.
    return TNValueMappings(c.decode<Map>("color"), c.decode<Map>("font"), c.decode<Map>("textSize"), c.decode<Map>("pagePaths"),
        c.decode<Map>("resourcePaths"));
}

void TNValueMappings::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("color", color);
    c.encode("font", font);
    c.encode("textSize", textSize);
    c.encode("pagePaths", pagePaths);
    c.encode("resourcePaths", resourcePaths);
}

std::size_t TNValueMappings::hashValue() const
{
    std::size_t seed = 0;
    // Each map is hashed by itself and then folded in by position, so equal entries under color
    // and font lead to different results.
    for (const Map* map : { &color, &font, &textSize, &pagePaths, &resourcePaths })
        seed = combine(seed, hashOf(*map));
    return seed;
}

}
