/*
 * Maps custom item ids to their Tailwind tokens and condenses the tokens of all layers into one
 * hash. The mappings read only the custom lists, while tokenNameMapHash reads the merged ones, so
 * a base rename alters the hash but no mapping.
 */
#include "TNTailwind/ZelvoTheme.h"

#include "theme/ItemNames.h"

#include <xxhash.h>

#include <algorithm>
#include <random>

namespace TNTailwind {

namespace {

// Drawn once per process; the static's initialization is thread-safe. Hashes are comparable only
// within one run, so they must not be stored or sent elsewhere.
std::uint64_t processSeed()
{
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    return seed;
}

// Sums the entries' hashes: order-free like an exclusive or, but two equal entries (a custom and a base item of
// one key and token) add up instead of cancelling, so a theme with both does not hash like one with neither.
class EntryHash {
public:
    void add(std::string_view tag, std::string_view key, std::string_view token)
    {
        // 0xFF never occurs in UTF-8, so the three texts cannot run into one another.
        buffer_.clear();
        for (auto text : { tag, key, token }) {
            buffer_.append(text);
            buffer_.push_back(static_cast<char>(0xFF));
        }
        // Unsigned addition wraps on overflow, which is well defined and keeps the sum independent
        // of order.
        value_ += XXH3_64bits_withSeed(buffer_.data(), buffer_.size(), processSeed());
    }
    std::uint64_t value() const { return value_; }

private:
    std::string buffer_;
    std::uint64_t value_ = 0;
};

template <class T, class KeyOf>
void addAll(EntryHash& hash, std::string_view tag, const ZelvoTheme::List<T>& items, KeyOf keyOf)
{
    for (const auto& item : items)
        hash.add(tag, keyOf(*item), item->tailwindName());
}

}

ZelvoTheme::Mapping ZelvoTheme::colorMapping() const
{
    // Keys are lowercased ids here, whereas the font and text size mappings use ids unchanged, so
    // callers must lowercase a color id before looking it up.
    Mapping mapping;
    for (const auto& strip : colorStrips.value())
        mapping.insert_or_assign(detail::lowercased(strip->id), strip->tailwindName());
    return mapping;
}

ZelvoTheme::Mapping ZelvoTheme::fontMapping() const
{
    Mapping mapping;
    for (const auto& family : fontFamilies.value())
        mapping.insert_or_assign(family->id, family->tailwindName());
    return mapping;
}

ZelvoTheme::Mapping ZelvoTheme::textSizeMapping() const
{
    Mapping mapping;
    for (const auto& style : fontStyles.value())
        mapping.insert_or_assign(style->id, style->tailwindName());
    return mapping;
}

// Reordering a list leaves the result the same, and renaming a token changes it, barring a
// collision. The tag keeps kinds apart: a spacing and a border width with equal key and token
// still hash differently. A new kind needs a tag of its own.
std::uint64_t ZelvoTheme::tokenNameMapHash() const
{
    EntryHash hash;
    auto stripKey = [](const ColorStrip& s) { return s.standardizedColorName(); };
    addAll(hash, "color", allColorStrips(), stripKey);
    addAll(hash, "spacing", allSpacings(), [](const Spacing& s) { return s.standardizedName(); });
    addAll(hash, "borderWidth", allBorderWidths(), [](const BorderWidth& b) { return b.standardizedName(); });
    addAll(hash, "borderRadius", allBorderRadii(), [](const BorderRadius& b) { return b.standardizedName(); });
    addAll(hash, "shadow", allShadows(), [](const Shadow& s) { return s.standardizedName(); });
    addAll(hash, "textShadow", allTextShadows(), [](const Shadow& s) { return s.standardizedName(); });
    addAll(hash, "font", allFontFamilies(), [](const FontFamily& f) { return f.standardizedFontName(); });
    addAll(hash, "fontStyle", allStyles(), [](const FontStyle& f) { return f.standardizedName(); });
    addAll(hash, "typography", allTypographies(), [](const Typography& t) { return t.standardizedName(); });
    return hash.value();
}

}
