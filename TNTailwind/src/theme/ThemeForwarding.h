#pragma once
// How a theme forwards the changes of the items it follows: one row per kind, one column per wiring. The theme
// always sends themeChanged first; the row adds the kind's subject, the will-change publisher or the base
// layer's dirty check.

#include "TNTailwind/ZelvoTheme.h"

#include <optional>

namespace TNTailwind::detail {

struct Forwarding {
    ZelvoTheme::Subject ZelvoTheme::* list = nullptr;
    bool willChange = false;
    bool dirtyCheck = false;
};

/// Who follows the items: the custom layer's wiring, that of a base layer taken from a base theme, or that of
/// a base layer built from a configuration.
enum class Wiring { custom, baseTheme, baseConfig };

enum class ForwardedKind { page, screens, colorStrips, spacings, fontStyles, fontFamilies, typographies, shadows, textShadows, borderWidths, borderRadii };

struct ForwardingRow {
    ForwardedKind kind;
    std::optional<Forwarding> custom;
    std::optional<Forwarding> baseTheme;
    std::optional<Forwarding> baseConfig;
};

using Theme = ZelvoTheme;
inline const ForwardingRow forwardingTable[] = {
    { ForwardedKind::page, Forwarding {}, Forwarding { nullptr, false, true }, std::nullopt },
    // A base layer's screen rows follow the document's own custom screens: base screens are never followed.
    { ForwardedKind::screens, Forwarding { nullptr, true }, Forwarding {}, Forwarding {} },
    { ForwardedKind::colorStrips, Forwarding { &Theme::colorStripsChanged }, Forwarding { &Theme::colorStripsChanged, false, true }, Forwarding { &Theme::colorStripsChanged } },
    { ForwardedKind::spacings, Forwarding { &Theme::spacingsChanged, true }, Forwarding { &Theme::spacingsChanged, false, true }, std::nullopt },
    { ForwardedKind::fontStyles, Forwarding { &Theme::fontStylesChanged }, Forwarding { &Theme::fontStylesChanged, false, true }, std::nullopt },
    { ForwardedKind::fontFamilies, Forwarding { &Theme::fontFamiliesChanged }, Forwarding { &Theme::fontFamiliesChanged, false, true }, Forwarding {} },
    { ForwardedKind::typographies, Forwarding { &Theme::typographiesChanged }, Forwarding { &Theme::typographiesChanged, false, true }, std::nullopt },
    { ForwardedKind::shadows, Forwarding { &Theme::shadowsChanged }, Forwarding { &Theme::shadowsChanged, false, true }, std::nullopt },
    { ForwardedKind::textShadows, Forwarding { &Theme::shadowsChanged }, std::nullopt, std::nullopt },
    { ForwardedKind::borderWidths, Forwarding { &Theme::borderWidthsChanged, true }, Forwarding { &Theme::borderWidthsChanged, false, true }, std::nullopt },
    { ForwardedKind::borderRadii, Forwarding { &Theme::borderRadiiChanged, true }, Forwarding { &Theme::borderRadiiChanged, false, true }, std::nullopt },
};

inline std::optional<Forwarding> forwarding(ForwardedKind kind, Wiring wiring)
{
    for (const auto& row : forwardingTable) {
        if (row.kind != kind)
            continue;
        switch (wiring) {
        case Wiring::custom:
            return row.custom;
        case Wiring::baseTheme:
            return row.baseTheme;
        case Wiring::baseConfig:
            return row.baseConfig;
        }
    }
    return std::nullopt;
}

inline const auto& changeSubject(const Page& item) { return item.pageChanged; }
inline const auto& changeSubject(const Screen& item) { return item.screenChanged; }
inline const auto& changeSubject(const ColorStrip& item) { return item.colorChanged; }
inline const auto& changeSubject(const Spacing& item) { return item.spacingChanged; }
inline const auto& changeSubject(const FontStyle& item) { return item.fontStyleChanged; }
inline const auto& changeSubject(const FontFamily& item) { return item.fontFamilyChanged; }
inline const auto& changeSubject(const Typography& item) { return item.typographyChanged; }
inline const auto& changeSubject(const Shadow& item) { return item.shadowChanged; }
inline const auto& changeSubject(const BorderWidth& item) { return item.borderWidthChanged; }
inline const auto& changeSubject(const BorderRadius& item) { return item.borderRadiusChanged; }

/// Follows one item: each of its sends is forwarded unfiltered. The handler holds the theme weakly.
template <class Item>
Platform::AnyCancellable follow(const Item& item, const std::weak_ptr<ZelvoTheme>& weakTheme, Forwarding forwarding)
{
    return changeSubject(item).sink([weakTheme, forwarding](const auto&) {
        auto theme = weakTheme.lock();
        if (!theme)
            return;
        theme->themeChanged.send(theme);
        if (forwarding.list)
            ((*theme).*forwarding.list).send(theme);
        if (forwarding.willChange)
            theme->objectWillChange.send();
        if (forwarding.dirtyCheck)
            theme->checkBaseSettingsDirty();
    });
}

/// Follows every item of a list as the kind's row says for the wiring; a kind the wiring does not follow adds
/// nothing.
template <class Item>
void followAll(const ZelvoTheme::List<Item>& items, ForwardedKind kind, Wiring wiring, const std::weak_ptr<ZelvoTheme>& theme,
    std::vector<Platform::AnyCancellable>& into)
{
    auto row = forwarding(kind, wiring);
    if (!row)
        return;
    for (const auto& item : items)
        into.push_back(follow(*item, theme, *row));
}

}
