/*
 * Provides what the theme items share: ids, lists of standard names, conversion from rem to
 * pixels, and the rules that turn a name into a token, a standardized name or the name of a copy.
 * The token functions try "default" first where it is wanted, then the standard names, and only
 * then build a safe form.
 */
#include "TNTailwind/theme/ThemeItem.h"

#include "theme/ItemNames.h"

#include <Platform/CanonicalText.h>
#include <Platform/TextCase.h>
#include <Platform/UUID.h>
#include <TNZelvoExtensions/StringHelpers.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TNTailwind {

StandardNames::StandardNames(std::initializer_list<const char*> names)
    : names_(std::make_shared<const std::vector<std::string>>(names.begin(), names.end()))
{
}

void StandardNames::replace(std::vector<std::string> names)
{
    // Swaps the whole list instead of editing it, so a lookup that already loaded the old list
    // finishes on that one.
    names_.store(std::make_shared<const std::vector<std::string>>(std::move(names)));
}

bool StandardNames::contains(std::string_view name) const
{
    auto names = names_.load();
    return std::find(names->begin(), names->end(), name) != names->end();
}

std::int64_t pixelValue(double remValue)
{
    // One rem counts as 16 pixels: 1.5 gives 24. std::round takes halves away from zero, so
    // 0.03125 gives 1.
    double pixels = std::round(remValue * 16);
    if (std::isnan(pixels))
        return 0;
    constexpr double limit = 9223372036854775808.0; // 2^63
    // Converting an out-of-range double to an integer is undefined, hence the clamping. 2^63
    // itself does not fit and needs >=, while -2^63 does fit, so the lower test is strict.
    if (pixels >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (pixels < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(pixels);
}

std::string newItemId()
{
    return Platform::UUID::random().uuidString();
}

namespace detail {

std::string lowercased(std::string_view text)
{
    return Platform::lowercased(text);
}

std::string tailwindToken(std::string_view name, const StandardNames& standard, DefaultToken defaultToken, SafeForm form)
{
    if (defaultToken == DefaultToken::yes && lowercased(name) == "default")
        return "DEFAULT";
    // Compared as written, unlike in lowercaseTailwindToken, which lowercases first.
    if (standard.contains(name))
        return std::string(name);
    std::string safe = form == SafeForm::filename ? TNZelvoExtensions::safeFilename(name) : TNZelvoExtensions::safeTailwindName(name);
    return lowercased(safe);
}

std::string lowercaseTailwindToken(std::string_view name, const StandardNames& standard)
{
    std::string lower = lowercased(name);
    if (lower == "default")
        return "DEFAULT";
    if (standard.contains(lower))
        return lower;
    return TNZelvoExtensions::safeTailwindName(lower);
}

std::string lowercaseStandardizedName(std::string_view name, std::string_view id, const StandardNames& standard)
{
    std::string lower = lowercased(name);
    if (lower == "default" || standard.contains(lower))
        return lower;
    return lowercased(id);
}

bool textOrderLess(std::string_view a, std::string_view b)
{
    // Equal texts give false, as a sort needs from its comparison.
    return Platform::canonicalCompare(a, b) < 0;
}

std::string copyName(std::string_view name, RetainingName retaining)
{
    std::string result(name);
    if (retaining == RetainingName::no)
        result += " Copy";
    return result;
}

}

}
