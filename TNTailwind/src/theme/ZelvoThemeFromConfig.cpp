/*
 * Builds a theme from a parsed Tailwind configuration, filling the custom lists section by section
 * before indexing everything and starting the web-font refresh.
 */
#include "TNTailwind/ZelvoTheme.h"

#include "theme/ConfigBuilders.h"
#include "theme/ItemNames.h"

#include <algorithm>

namespace TNTailwind {

std::shared_ptr<ZelvoTheme> ZelvoTheme::make(const Tailwind::Config& tailwindConfig)
{
    const auto& section = tailwindConfig.theme;
    auto theme = std::make_shared<ZelvoTheme>(Key {});
    // An absent section leaves its list as the constructor made it. Colors and spacings are sorted
    // here, while the other kinds keep the order their builder returns.
    if (section.colors) {
        auto strips = detail::colorStrips(*section.colors);
        std::stable_sort(strips.begin(), strips.end(), [](const auto& a, const auto& b) { return detail::textOrderLess(a->name.value(), b->name.value()); });
        theme->colorStrips = std::move(strips);
    }
    if (section.spacing) {
        auto steps = detail::lengths<Spacing>(*section.spacing);
        std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return detail::spacingOrderLess(*a, *b); });
        theme->spacings = std::move(steps);
    }
    if (section.fontSize)
        theme->fontStyles = detail::fontStyles(*section.fontSize);
    if (section.fontFamily)
        theme->fontFamilies = detail::fontFamilies(*section.fontFamily);
    if (section.boxShadow)
        theme->shadows = detail::shadows(*section.boxShadow);
    // Each list write above rebuilt its own index; the base lists' indexes start here.
    theme->reindexAll();
    // Runs last so that it starts from the font families just loaded.
    theme->startWebFontRefresh(Resubscribe::yes);
    return theme;
}

}
