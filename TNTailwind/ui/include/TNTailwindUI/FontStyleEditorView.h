#pragma once
// The font style page: the custom and theme text styles, and the form of the selected style (name, size, the
// "Advanced Settings" switch and the line height). Every control writes into the style at once.

#include "TNTailwindUI/ThemeItemPageView.h"

#include <Platform/Cancellable.h>

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QSlider;

namespace TNTailwind {
class FontStyle;
}

namespace TNZelvoExtensionsUI {
class Stepper;
class Switch;
}

namespace TNTailwindUI {

/// The form of one font style. Showing a value never writes it back; a field being edited keeps its text.
class FontStyleView final : public QWidget {
public:
    explicit FontStyleView(std::shared_ptr<TNTailwind::FontStyle> style, QWidget* parent = nullptr);
    ~FontStyleView() override;

    /// Brings the controls to the style now.
    void refresh();

    QLineEdit* nameField() const { return name_; }
    QSlider* sizeSlider() const { return sizeSlider_; }
    TNZelvoExtensionsUI::Stepper* sizeStepper() const { return sizeStepper_; }
    QLineEdit* sizeField() const { return sizeField_; }
    TNZelvoExtensionsUI::Switch* advancedSwitch() const { return advanced_; }
    /// Shown only while the style has a line height.
    QWidget* lineHeightRow() const { return lineHeightRow_; }
    QSlider* lineHeightSlider() const { return lineHeightSlider_; }
    TNZelvoExtensionsUI::Stepper* lineHeightStepper() const { return lineHeightStepper_; }
    QLineEdit* lineHeightField() const { return lineHeightField_; }

private:
    void scheduleRefresh();

    std::shared_ptr<TNTailwind::FontStyle> style_;
    QLineEdit* name_;
    QSlider* sizeSlider_;
    TNZelvoExtensionsUI::Stepper* sizeStepper_;
    QLineEdit* sizeField_;
    TNZelvoExtensionsUI::Switch* advanced_;
    QWidget* lineHeightRow_;
    QSlider* lineHeightSlider_;
    TNZelvoExtensionsUI::Stepper* lineHeightStepper_;
    QLineEdit* lineHeightField_;
    bool refreshPending_ = false;
    Platform::AnyCancellable styleWillChange_;
};

class FontStyleEditorView final : public ThemeItemPageView {
public:
    FontStyleEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
        QWidget* parent = nullptr);

    /// The form of the selected style, or null.
    FontStyleView* form() const { return form_; }

protected:
    std::string selectedId() const override;
    void select(const std::string& id) override;
    const void* detailKey() const override;
    QWidget* makeDetail(QWidget*& content) override;

private:
    QPointer<FontStyleView> form_;
};

}
