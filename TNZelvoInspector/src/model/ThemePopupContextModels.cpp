/*
 * Builds the menus for theme fonts, typographies and text styles, and holds the rows that store
 * the choice. The entry functions share layered, which puts the theme's own items above a
 * separator and the base items below it. A row stores the chosen standardized name as a string
 * through responsiveHandler, which setUp has to prepare first by passing on the key of its
 * property kind.
 */
#include "TNZelvoInspector/ThemePopupContextModels.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/FontFamily.h>
#include <TNTailwind/theme/FontStyle.h>
#include <TNTailwind/theme/Typography.h>

#include <cassert>

namespace TNZelvoInspector {

namespace {

// The true flag marks an entry as a dividing line, which has neither text nor a value to store.
const ThemePopupEntry separator { "", "", true };

/// The custom items without a standard name, a separator, then every base item.
template <class Item, class Name>
std::vector<ThemePopupEntry> layered(const std::vector<std::shared_ptr<Item>>& custom, const std::vector<std::shared_ptr<Item>>& base, Name standardized)
{
    // Item supplies the set of standard names and Name turns an item into its stored string. With
    // custom items "Brand" and one bearing a standard name, and two base items, the result is
    // Brand, the separator and the two base items.
    std::vector<ThemePopupEntry> entries;
    for (const auto& item : custom) {
        // The null check must come first, since standardized takes the item by reference. A custom
        // item whose name is among the standard ones is left out of the upper part.
        if (item && !Item::standardNames().contains(standardized(*item)))
            entries.push_back({ item->name.value(), standardized(*item) });
    }
    // Added even when no custom item was kept, so the list may start with a separator.
    entries.push_back(separator);
    for (const auto& item : base) {
        if (item)
            entries.push_back({ item->name.value(), standardized(*item) });
    }
    return entries;
}

}

std::vector<ThemePopupEntry> fontPopupEntries(const TNTailwind::ZelvoTheme& theme)
{
    return layered(theme.fontFamilies.value(), theme.baseFontFamilies.value(),
        [](const TNTailwind::FontFamily& family) { return family.standardizedFontName(); });
}

std::vector<ThemePopupEntry> typographyPopupEntries(const TNTailwind::ZelvoTheme& theme)
{
    // A typography can be switched off, so "None" leads the menu, is stored as that very string
    // and has its own separator. The layered list follows with its second separator.
    std::vector<ThemePopupEntry> entries { { "None", "None" }, separator };
    auto rest = layered(theme.typographies.value(), theme.baseTypographies.value(),
        [](const TNTailwind::Typography& typography) { return typography.standardizedName(); });
    entries.insert(entries.end(), rest.begin(), rest.end());
    return entries;
}

std::vector<ThemePopupEntry> textStylePopupEntries(const TNTailwind::ZelvoTheme& theme)
{
    return layered(theme.fontStyles.value(), theme.baseFontStyles.value(), [](const TNTailwind::FontStyle& style) { return style.standardizedName(); });
}

// Returns the string for the prefix being edited, in the standardized form the entries carry as
// their second field.
std::string ThemePopupContextModel::value() const { return responsiveHandler->stringValue(responsiveHandler->prefix); }

void ThemePopupContextModel::setValue(std::string value, TNZelvoExtensions::EditPhase phase)
{
    responsiveHandler->setString(responsiveHandler->prefix, std::move(value), phase);
}

void ThemeFontContextModel::setUp()
{
    // The base goes first in each of these setUp methods; the kind is then looked up to find the
    // key. The three differ only in which kind they ask the property for.
    ThemePopupContextModel::setUp();
    auto kind = property->themeFont();
    assert(kind && "a theme font row is made for a theme font property only");
    setUpHandlers(kind->propertyName());
}

std::vector<SelectOption> ThemeFontContextModel::items() const
{
    std::vector<SelectOption> options;
    // A row without a theme offers no options but can still read and write its stored string.
    if (!theme)
        return options;
    // Uses the theme's combined list, with no separator and no filtering by standard name, unlike
    // fontPopupEntries.
    for (const auto& family : theme->allFontFamilies())
        options.push_back({ family->name.value(), family->standardizedFontName() });
    return options;
}

void ThemeTypographyContextModel::setUp()
{
    ThemePopupContextModel::setUp();
    auto kind = property->themeTypography();
    assert(kind && "a theme typography row is made for a theme typography property only");
    setUpHandlers(kind->propertyName());
}

void ThemeTextStyleContextModel::setUp()
{
    ThemePopupContextModel::setUp();
    auto kind = property->themeTextStyle();
    assert(kind && "a theme text style row is made for a theme text style property only");
    setUpHandlers(kind->propertyName());
}

}
