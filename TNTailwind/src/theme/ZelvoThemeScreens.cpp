/*
 * Answers questions about the theme's responsive screens: which exist, which fits a width, and
 * which is widest. Each query starts from allScreens, custom screens before base ones, and builds
 * its result afresh without changing the theme. Size-based queries skip disabled screens, while
 * lookups by id and responsivePrefixes include them.
 */
#include "TNTailwind/ZelvoTheme.h"

#include <algorithm>

namespace TNTailwind {

namespace {

// Narrowest first; stable, so equally wide screens keep their order.
ZelvoTheme::List<Screen> sortedByWidth(ZelvoTheme::List<Screen> screens)
{
    std::stable_sort(screens.begin(), screens.end(), [](const auto& a, const auto& b) { return a->pixels.value() < b->pixels.value(); });
    return screens;
}

ZelvoTheme::List<Screen> enabledOnly(const ZelvoTheme::List<Screen>& screens)
{
    ZelvoTheme::List<Screen> result;
    for (const auto& screen : screens) {
        if (screen->enabled.value())
            result.push_back(screen);
    }
    return result;
}

}

ZelvoTheme::List<Screen> ZelvoTheme::allScreens() const
{
    auto all = screens.value();
    const auto& base = baseScreens.value();
    all.insert(all.end(), base.begin(), base.end());
    return all;
}

ZelvoTheme::ScreenTable ZelvoTheme::getScreens() const
{
    ScreenTable table;
    for (const auto& screen : enabledOnly(allScreens())) {
        // The table is keyed by name, so two enabled screens of one name leave a single entry, the
        // later one's.
        table.insert_or_assign(screen->name.value(),
            std::map<std::string, std::string> {
                { "screenMinWidth", std::to_string(screen->pixels.value()) },
                { "containerMaxWidth", screen->containerMaxWidthValue() },
            });
    }
    return table;
}

// The id is compared as given, so it must already be in standardized form. The first match wins,
// which puts custom screens ahead of base ones.
std::shared_ptr<Screen> ZelvoTheme::screen(std::string_view forId) const
{
    for (const auto& screen : allScreens()) {
        if (screen->standardizedName() == forId)
            return screen;
    }
    return nullptr;
}

std::optional<std::string> ZelvoTheme::screenName(std::string_view forId) const
{
    if (auto found = screen(forId))
        return found->name.value();
    return std::nullopt;
}

std::shared_ptr<Screen> ZelvoTheme::screen(std::int64_t forSize) const
{
    std::shared_ptr<Screen> found;
    for (const auto& screen : sortedByWidth(enabledOnly(allScreens()))) {
        // Widths ascend, so the last hit is the widest screen that fits: with 640, 768 and 1024,
        // size 800 gives 768 and size 500 gives null.
        if (screen->pixels.value() <= forSize)
            found = screen;
    }
    return found;
}

std::vector<std::string> ZelvoTheme::responsivePrefixes(const Screen& screen) const
{
    auto width = screen.pixels.value();
    List<Screen> narrower;
    for (const auto& candidate : allScreens()) {
        if (candidate->pixels.value() <= width)
            narrower.push_back(candidate);
    }
    // Widest first, starting with screens of the given width: for 768 among 640, 768 and 1024, the
    // prefixes are those of 768, then 640.
    std::stable_sort(narrower.begin(), narrower.end(), [](const auto& a, const auto& b) { return a->pixels.value() > b->pixels.value(); });
    std::vector<std::string> prefixes;
    prefixes.reserve(narrower.size());
    for (const auto& candidate : narrower)
        prefixes.push_back(candidate->classPrefix.value());
    return prefixes;
}

std::shared_ptr<Screen> ZelvoTheme::maxScreen() const
{
    auto sorted = sortedByWidth(enabledOnly(allScreens()));
    return sorted.empty() ? nullptr : sorted.back();
}

std::shared_ptr<Screen> ZelvoTheme::maxFillScreen() const
{
    List<Screen> fill;
    for (const auto& screen : enabledOnly(allScreens())) {
        auto name = screen->standardizedName();
        // Only these two standardized names qualify, so the result is null when neither is
        // enabled, even if other screens are.
        if (name == "xl" || name == "2xl")
            fill.push_back(screen);
    }
    auto sorted = sortedByWidth(std::move(fill));
    return sorted.empty() ? nullptr : sorted.back();
}

}
