#pragma once
// The screen editor: the theme's responsive breakpoints, one row per custom screen, the last screen first.

#include <TNTailwind/editors/ScreenEditorModel.h>

#include <Platform/Cancellable.h>

#include <QScrollArea>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace TNZelvoExtensionsUI {
class Stepper;
class Switch;
}

namespace TNTailwindUI {

class SectionHeaderView;
class SymbolView;

/// One screen: label, icon, the minimum width (field, stepper, "px") or "Screens below SM", the container
/// width (field and stepper, disabled for the auto unit), the unit and, for a screen wider than 0, the switch.
class ScreenRowView final : public QWidget {
public:
    ScreenRowView(TNTailwind::ScreenEditorModel& model, const TNTailwind::ScreenEditorRow& row, QWidget* parent = nullptr);

    void show(const TNTailwind::ScreenEditorRow& row);
    const TNTailwind::ScreenEditorRow& row() const { return row_; }

    QLabel* label() const { return label_; }
    SymbolView* icon() const { return icon_; }
    QLineEdit* pixelsField() const { return pixelsField_; }
    TNZelvoExtensionsUI::Stepper* pixelsStepper() const { return pixelsStepper_; }
    QLabel* belowSmallLabel() const { return belowSmall_; }
    QLineEdit* containerField() const { return containerField_; }
    TNZelvoExtensionsUI::Stepper* containerStepper() const { return containerStepper_; }
    QComboBox* unitPicker() const { return units_; }
    TNZelvoExtensionsUI::Switch* enabledSwitch() const { return enabled_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    TNTailwind::ScreenEditorModel& model_;
    TNTailwind::ScreenEditorRow row_;
    QLabel* label_;
    SymbolView* icon_;
    QWidget* pixelsGroup_;
    QLineEdit* pixelsField_;
    TNZelvoExtensionsUI::Stepper* pixelsStepper_;
    QLabel* belowSmall_;
    QLineEdit* containerField_;
    TNZelvoExtensionsUI::Stepper* containerStepper_;
    QComboBox* units_;
    TNZelvoExtensionsUI::Switch* enabled_;
};

class ScreenEditorView final : public QScrollArea {
public:
    explicit ScreenEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent = nullptr);
    ~ScreenEditorView() override;

    TNTailwind::ScreenEditorModel& model() { return *model_; }
    void refresh();
    int refreshCount() const { return refreshCount_; }

    SectionHeaderView* header() const { return header_; }
    /// The rows in their order.
    std::vector<ScreenRowView*> rows() const { return order_; }
    ScreenRowView* row(const std::string& id) const;
    /// The rows and dividers under the header.
    QWidget* content() const { return content_; }

private:
    void scheduleRefresh();

    std::unique_ptr<TNTailwind::ScreenEditorModel> model_;
    SectionHeaderView* header_;
    QWidget* content_;
    QVBoxLayout* layout_;
    std::map<std::string, ScreenRowView*> rows_;
    std::vector<ScreenRowView*> order_;
    bool refreshPending_ = false;
    int refreshCount_ = 0;
    Platform::AnyCancellable willChange_;
};

}
