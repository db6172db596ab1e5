#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <Platform/Cancellable.h>
#include <TNZelvoExtensions/Forward.h>

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace TNZelvoInspector {

class RowEnvironment;
class ThemeSpacingSingleContextModel;

/// The row of a theme spacing property in mode "single": a pop-up of the theme's steps (theme mode) or a text
/// field (custom mode) in one box, and a button switching between the two. The custom text is written when
/// editing ends (Return or focus leaving). Every write goes through the model, which skips unchanged values.
class ThemeSpacingSingleVC final : public InspectorItemVC {
public:
    explicit ThemeSpacingSingleVC(QWidget* parent = nullptr);
    ~ThemeSpacingSingleVC() override;

    std::shared_ptr<ThemeSpacingSingleContextModel> model;

    QComboBox* popupButton() const { return popup_; }
    QLineEdit* customField() const { return custom_; }
    QToolButton* themeButton() const { return themeButton_; }
    /// The box's current page: the pop-up's or the text field's.
    QWidget* shownView() const;
    QColor themeButtonColor() const { return buttonColor_; }

    /// Binds the row to `model` from scratch: the menu, label and handlers, paddings, the theme's spacing changes
    /// (delivered a turn later on this thread) and the model's value changes. Every earlier subscription ends.
    void configure(const std::shared_ptr<ThemeSpacingSingleContextModel>& model, RowEnvironment& environment);
    /// The theme page's bottom margin (the row's bottom padding + 2 once bound).
    int themeBottomMargin() const;

    const std::optional<std::string>& customValue() const { return customValue_; }
    /// Stores the text and writes it into the current value unless it already holds it.
    void setCustomValue(std::optional<std::string> text);

    /// Refills the pop-up from the model's steps, then shows the current value.
    void rebuildMenu();
    /// Shows the current value.
    void valueDidChange();
    /// The user's choice of the pop-up entry at `index`.
    void selectChanged(int index);
    /// Switches between theme and custom mode; leaving custom mode takes the pop-up's step.
    void toggleCustomSpacing();

    void prepareForReuse();
    Platform::AnyCancellable themeChangedSub;
    Platform::AnyCancellable modelSpacingChangedSub;

private:
    void showValue(const TNZelvoExtensions::TNThemeSpacingValue& value);
    void updateSelection(const TNZelvoExtensions::TNThemeSpacingValue& value);
    void write(const TNZelvoExtensions::TNThemeSpacingValue& value);

    QStackedWidget* box_;
    QWidget* themeView_;
    QWidget* customView_;
    QComboBox* popup_;
    QLineEdit* custom_;
    QToolButton* themeButton_;
    QColor buttonColor_;
    std::optional<std::string> customValue_;
};

}
