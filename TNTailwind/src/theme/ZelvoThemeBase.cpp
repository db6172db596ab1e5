/*
 * Fills a theme's base layer from another theme, from a Tailwind configuration, or by copying the
 * base layer of a theme already set up. The two update methods drop the former base subscriptions,
 * replace the base lists, follow the items they need and mark the web font families. They then
 * clear themeIsLoaded, start a font refresh and announce the change. The marking has to come
 * before the refresh, which attaches fonts only to families of the google kind. The announcement
 * does not wait for the fonts.
 */
#include "TNTailwind/ZelvoTheme.h"

#include "theme/ConfigBuilders.h"
#include "theme/ItemNames.h"
#include "theme/ThemeForwarding.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>

#include <algorithm>

namespace TNTailwind {

namespace {

// The kind's entries with its extend entries over them: every key of both, the extend value where both have one.
template <class Value>
Tailwind::TokenMap<Value> merged(const std::optional<Tailwind::TokenMap<Value>>& base, const std::optional<Tailwind::TokenMap<Value>>& extend)
{
    // Works on a copy, so neither input changes. With base a=1, b=2 and extend b=3, c=4 the result
    // is a=1, b=3, c=4; two absent maps give an empty one.
    Tailwind::TokenMap<Value> result = base.value_or(Tailwind::TokenMap<Value> {});
    if (extend) {
        for (const auto& [token, value] : extend->entries())
            result.set(token, value);
    }
    return result;
}

template <class T>
ZelvoTheme::List<T> byName(ZelvoTheme::List<T> items)
{
    // A stable sort keeps items whose names compare equal in their incoming order. That order
    // matters later, since the last item with a key wins in the index.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return detail::textOrderLess(a->name.value(), b->name.value()); });
    return items;
}

}

void ZelvoTheme::updateFromBaseTheme(std::shared_ptr<ZelvoTheme> base, const std::vector<std::string>& googleFontNames)
{
    using detail::ForwardedKind;
    baseZelvoTheme = base;
    // Every base subscription lives in this one set, so a later base update drops the former base's items and
    // subscribeToItems(), which renews only the custom ones, leaves the base items followed.
    baseConfigSubs_.clear();
    // A null base forgets the former theme and its subscriptions but leaves the base lists at
    // their last values, with no announcement.
    if (!base)
        return;

    std::weak_ptr<ZelvoTheme> self = weak_from_this();
    constexpr auto wiring = detail::Wiring::baseTheme;
    auto& subs = baseConfigSubs_;
    // The base lists receive the same item objects that the other theme holds, so an edit to one
    // of those items is visible in both themes.
    basePage = base->page.value();
    detail::followAll(List<Page> { basePage.value() }, ForwardedKind::page, wiring, self, subs);
    baseColorStrips = base->colorStrips.value();
    detail::followAll(baseColorStrips.value(), ForwardedKind::colorStrips, wiring, self, subs);
    detail::followAll(screens.value(), ForwardedKind::screens, wiring, self, subs);
    auto steps = base->spacings.value();
    // An empty list stands for the standard scale, which is also how createBaseTheme() writes its
    // spacings.
    baseSpacings = steps.empty() ? Spacing::canonicalScale() : std::move(steps);
    detail::followAll(baseSpacings.value(), ForwardedKind::spacings, wiring, self, subs);
    baseShadows = base->shadows.value();
    detail::followAll(baseShadows.value(), ForwardedKind::shadows, wiring, self, subs);
    baseFontStyles = base->fontStyles.value();
    detail::followAll(baseFontStyles.value(), ForwardedKind::fontStyles, wiring, self, subs);
    baseFontFamilies = base->fontFamilies.value();
    detail::followAll(baseFontFamilies.value(), ForwardedKind::fontFamilies, wiring, self, subs);
    baseBorderWidths = base->borderWidths.value();
    detail::followAll(baseBorderWidths.value(), ForwardedKind::borderWidths, wiring, self, subs);
    baseBorderRadii = base->borderRadii.value();
    detail::followAll(baseBorderRadii.value(), ForwardedKind::borderRadii, wiring, self, subs);
    baseTypographies = base->typographies.value();
    detail::followAll(baseTypographies.value(), ForwardedKind::typographies, wiring, self, subs);

    markWebFontFamilies(googleFontNames);
    // Cleared before the refresh starts, so that the true written by attachWebFonts() comes last.
    themeIsLoaded = false;
    // The base items are already followed above and the custom subscriptions are untouched, so
    // nothing needs subscribing again.
    startWebFontRefresh(Resubscribe::no);
    // Comes after the lists and the font marking, since both alter the base settings; the snapshot
    // then describes the base as installed, and only later edits count as dirty.
    clearBaseSettingsDirtyState();
    if (auto theme = self.lock())
        themeChanged.send(theme);
}

void ZelvoTheme::updateFromBaseConfig(std::optional<Tailwind::Config> config, const std::vector<std::string>& googleFontNames,
    FullConfigResolver& resolver)
{
    using detail::ForwardedKind;
    // Keeps the configuration as passed in, before resolving, and does so even if one of the steps
    // below gives up.
    baseTailwindConfig = config ? std::make_shared<const Tailwind::Config>(*config) : nullptr;
    baseConfigSubs_.clear();
    if (!config)
        return;
    auto output = resolver.resolvedConfig(*config);
    if (!output)
        return;
    // Resolving and reading finish before any base list is assigned, so a configuration that fails
    // in either step leaves the former lists in place.
    Tailwind::Config resolved;
    try {
        resolved = Platform::JSONDecoder().decode<Tailwind::Config>(*output);
    } catch (const std::exception& error) {
        Platform::printLine(std::string("Base configuration not applied: the resolved configuration does not read: ") + error.what());
        return;
    }

    const auto& t = resolved.theme;
    std::weak_ptr<ZelvoTheme> self = weak_from_this();
    constexpr auto wiring = detail::Wiring::baseConfig;
    auto& subs = baseConfigSubs_;
    // Each kind takes the same path: the extend entries are laid over the plain ones, the result
    // is converted to theme items, and these are sorted by name.
    baseColorStrips = byName(detail::colorStrips(merged(t.colors, t.extendColors)));
    detail::followAll(baseColorStrips.value(), ForwardedKind::colorStrips, wiring, self, subs);
    detail::followAll(screens.value(), ForwardedKind::screens, wiring, self, subs);
    baseSpacings = byName(detail::lengths<Spacing>(merged(t.spacing, t.extendSpacing)));
    baseShadows = byName(detail::shadows(merged(t.boxShadow, t.extendBoxShadow)));
    baseFontStyles = byName(detail::fontStyles(merged(t.fontSize, t.extendFontSize)));
    baseFontFamilies = byName(detail::fontFamilies(merged(t.fontFamily, t.extendFontFamily)));
    detail::followAll(baseFontFamilies.value(), ForwardedKind::fontFamilies, wiring, self, subs);
    baseBorderWidths = byName(detail::lengths<BorderWidth>(merged(t.borderWidth, t.extendBorderWidth)));
    baseBorderRadii = byName(detail::lengths<BorderRadius>(merged(t.borderRadius, t.extendBorderRadius)));

    // Needs the new baseFontFamilies in place, because it searches that list by name.
    markWebFontFamilies(googleFontNames);
    themeIsLoaded = false;
    startWebFontRefresh(Resubscribe::no);
    if (auto theme = self.lock())
        themeChanged.send(theme);
}

void ZelvoTheme::markWebFontFamilies(const std::vector<std::string>& googleFontNames)
{
    for (const auto& name : googleFontNames) {
        // Both layers are searched to the end, so each family with exactly this name is marked,
        // even when it occurs in both. A name that matches no family has no effect.
        for (const auto* list : { &baseFontFamilies, &fontFamilies }) {
            for (const auto& family : list->value()) {
                if (family->fontNames() != name)
                    continue;
                // The kind's reaction empties the names and drops the catalogue font; the names come back so the
                // web-font step can find the catalogue font by them.
                std::string names = family->fontNames();
                family->kind = FontFamily::FontKind::google;
                family->setFontNames(std::move(names));
            }
        }
    }
}

void ZelvoTheme::copyResolvedBase(const ZelvoTheme& other)
{
    // Copies the pointers, so both themes share the base items afterwards. This method follows no
    // items and starts no font refresh, and baseZelvoTheme and baseTailwindConfig keep their own
    // values.
    basePage = other.basePage.value();
    baseScreens = other.baseScreens.value();
    baseColorStrips = other.baseColorStrips.value();
    baseSpacings = other.baseSpacings.value();
    baseFontStyles = other.baseFontStyles.value();
    baseFontFamilies = other.baseFontFamilies.value();
    baseTypographies = other.baseTypographies.value();
    baseShadows = other.baseShadows.value();
    baseTextShadows = other.baseTextShadows.value();
    baseBorderWidths = other.baseBorderWidths.value();
    baseBorderRadii = other.baseBorderRadii.value();
    baseTailwindVersion = other.baseTailwindVersion;
}

}
