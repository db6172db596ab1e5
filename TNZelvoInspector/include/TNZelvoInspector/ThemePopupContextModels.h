#pragma once

#include "TNZelvoInspector/KindContextModel.h"
#include "TNZelvoInspector/SelectContextModel.h"

#include <TNZelvoExtensions/TNInspectorProtocols.h>

#include <string>
#include <vector>

namespace TNTailwind {
class ZelvoTheme;
}

namespace TNZelvoInspector {

/// One entry of a theme pop-up: the title shown and the value stored; a separator stores "" and is never chosen.
struct ThemePopupEntry {
    std::string title;
    std::string value;
    bool separator = false;
    friend bool operator==(const ThemePopupEntry&, const ThemePopupEntry&) = default;
};

/// The custom families without a standard name, a separator, then every base family; values are the families'
/// standardized names.
std::vector<ThemePopupEntry> fontPopupEntries(const TNTailwind::ZelvoTheme& theme);
/// "None", a separator, the custom typographies without a standard name, a separator, every base typography.
std::vector<ThemePopupEntry> typographyPopupEntries(const TNTailwind::ZelvoTheme& theme);
/// The custom text styles without a standard name, a separator, every base style; values are standardized names
/// (the id of a style without a standard name).
std::vector<ThemePopupEntry> textStylePopupEntries(const TNTailwind::ZelvoTheme& theme);

/// The base of the three theme pop-up rows: the string at the responsive handler's prefix.
class ThemePopupContextModel : public KindContextModel {
public:
    double height(double) const override { return 22; }
    std::string value() const;
    /// Through the handler's string setter (nothing without a page).
    void setValue(std::string value, TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    /// The pop-up's entries for a theme.
    virtual std::vector<ThemePopupEntry> entries(const TNTailwind::ZelvoTheme& theme) const = 0;

protected:
    using KindContextModel::KindContextModel;
};

/// A theme font family.
class ThemeFontContextModel final : public ThemePopupContextModel {
public:
    std::string itemIdentifier() const override { return "ThemeFontVC"; }
    /// Every family of the theme (custom, then base): name and standardized name.
    std::vector<SelectOption> items() const;
    std::vector<ThemePopupEntry> entries(const TNTailwind::ZelvoTheme& theme) const override { return fontPopupEntries(theme); }

protected:
    using ThemePopupContextModel::ThemePopupContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;
};

/// A theme typography set.
class ThemeTypographyContextModel final : public ThemePopupContextModel {
public:
    std::string itemIdentifier() const override { return "ThemeTypographyVC"; }
    std::vector<ThemePopupEntry> entries(const TNTailwind::ZelvoTheme& theme) const override { return typographyPopupEntries(theme); }

protected:
    using ThemePopupContextModel::ThemePopupContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;
};

/// A theme text style (font size).
class ThemeTextStyleContextModel final : public ThemePopupContextModel {
public:
    std::string itemIdentifier() const override { return "ThemeTextStyleVC"; }
    std::vector<ThemePopupEntry> entries(const TNTailwind::ZelvoTheme& theme) const override { return textStylePopupEntries(theme); }

protected:
    using ThemePopupContextModel::ThemePopupContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;
};

}
