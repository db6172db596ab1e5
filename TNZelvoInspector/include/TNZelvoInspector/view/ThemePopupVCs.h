#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <QComboBox>

#include <memory>
#include <string>
#include <vector>

namespace TNTailwind {
class ZelvoTheme;
}

namespace TNZelvoInspector {

class Bindings;
class RowEnvironment;
class ThemePopupContextModel;

/// A pop-up of the theme's items (font families, typographies or text styles) beside the label, with the stored
/// value of each entry kept index for index. Rebuilt only on binding and when the theme's list of the kind
/// changes (received on the GUI thread, whichever thread the theme sends on); showing a value never writes one.
class ThemePopupVC : public InspectorItemVC {
    Q_OBJECT

public:
    std::shared_ptr<ThemePopupContextModel> model;
    QComboBox* popupButton() const { return popup_; }
    /// The value of each pop-up index; "" at separators.
    const std::vector<std::string>& valueIndex() const { return values_; }

    void configure(const std::shared_ptr<ThemePopupContextModel>& model, RowEnvironment& environment);
    void rebuildPopup(const TNTailwind::ZelvoTheme& theme);
    /// Selects the first entry holding the model's value; none found leaves the selection.
    void reselect();

protected:
    explicit ThemePopupVC(QWidget* parent);
    ~ThemePopupVC() override;

private:
    QComboBox* popup_;
    std::vector<std::string> values_;
    std::unique_ptr<Bindings> bindings_;
};

class ThemeFontVC final : public ThemePopupVC {
public:
    explicit ThemeFontVC(QWidget* parent = nullptr) : ThemePopupVC(parent) { }
};

class ThemeTypographyVC final : public ThemePopupVC {
public:
    explicit ThemeTypographyVC(QWidget* parent = nullptr) : ThemePopupVC(parent) { }
};

class ThemeTextStyleVC final : public ThemePopupVC {
public:
    explicit ThemeTextStyleVC(QWidget* parent = nullptr) : ThemePopupVC(parent) { }
};

}
