#pragma once
// The typography page: the two-section list of typographies (the shared list of the font and shadow pages), a
// divider, and the pane of the selected typography or "No selection". The pane holds the name, a ten-segment
// choice of text style and the pane of that style or of the list settings. Controls write only on the user's
// signals; loading a typography, a style or a list style into them writes nothing. The selection lives in the
// TailwindEditorUIModel.

#include "TNTailwindUI/ThemeItemPageView.h"

#include <TNTailwind/editors/ColorManager.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>
#include <TNTailwind/editors/TypographyEditorRules.h>

#include <Platform/Cancellable.h>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class QVBoxLayout;

namespace TNTailwind {
class Typography;
class TypographyListStyle;
class TypographyStyle;
class ZelvoTheme;
}

namespace TNTailwindUI {

class InspectorColorViewWithChooser;
class ThemeItemListView;
namespace Typography {
class SpacingView;
}

/// The typography page's list is the shared two-section list.
using TypographyListView = ThemeItemListView;

/// A row's title: 80 wide, trailing, then 10 of space.
class TypographyLabel final : public QLabel {
public:
    explicit TypographyLabel(const QString& title, QWidget* parent = nullptr);
};

/// The pane of one text style. It keeps one colour manager for its life and rebinds it when its style becomes
/// another one.
class TypographyStyle final : public QWidget {
public:
    using SliderField = TNTailwind::TypographyEditor::SliderField;

    TypographyStyle(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TypographyStyle> style,
        int columnWidth = 260, int mainControlWidth = 160, int linkTitleWidth = 80, int linkColumnWidth = 150, QWidget* parent = nullptr);
    ~TypographyStyle() override;

    /// Shows another style: the same manager is bound to it. Writes nothing.
    void setStyle(std::shared_ptr<TNTailwind::TypographyStyle> style);
    const std::shared_ptr<TNTailwind::TypographyStyle>& style() const { return style_; }
    TNTailwind::ColorManager& colorManager() { return *manager_; }
    /// Brings every control to the style and the font lists to the theme now.
    void refresh();

    QCheckBox* italicSwitch() const { return italic_; }
    QCheckBox* underlineSwitch() const { return underline_; }
    /// The five segments: none, left, centre, right, justify.
    QAbstractButton* alignmentSegment(int index) const;
    QComboBox* transformPicker() const { return transform_; }
    QComboBox* fontFamilyPicker() const { return family_; }
    QComboBox* fontSizePicker() const { return size_; }
    QSlider* slider(SliderField field) const { return sliders_[std::size_t(field)]; }
    QLabel* valueText(SliderField field) const { return values_[std::size_t(field)]; }
    /// 0 light, 1 dark.
    InspectorColorViewWithChooser* colorView(int index) const { return colors_[std::size_t(index)]; }
    /// Normal, hover, visited; light then dark.
    InspectorColorViewWithChooser* linkColorView(int state, bool dark) const { return linkColors_[std::size_t(state + (dark ? 3 : 0))]; }
    QCheckBox* linkUnderlineSwitch(int state) const { return linkUnderlines_[std::size_t(state)]; }
    Typography::SpacingView* marginView() const { return margin_; }

private:
    void follow();
    void scheduleRefresh();
    void refillFonts();

    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    std::shared_ptr<TNTailwind::TypographyStyle> style_;
    std::unique_ptr<TNTailwind::ColorManager> manager_;
    QCheckBox* italic_;
    QCheckBox* underline_;
    QButtonGroup* alignment_;
    QComboBox* transform_;
    QComboBox* family_;
    QComboBox* size_;
    std::vector<TNTailwind::TypographyEditor::PickerItem> familyItems_;
    std::vector<TNTailwind::TypographyEditor::PickerItem> sizeItems_;
    std::array<QSlider*, 3> sliders_ {};
    std::array<QLabel*, 3> values_ {};
    std::array<InspectorColorViewWithChooser*, 2> colors_ {};
    std::array<InspectorColorViewWithChooser*, 6> linkColors_ {};
    std::array<QCheckBox*, 3> linkUnderlines_ {};
    Typography::SpacingView* margin_;
    bool refreshPending_ = false;
    Platform::AnyCancellable styleWillChange_;
    Platform::AnyCancellable themeWillChange_;
};

/// The pane of the list settings: two marker pickers, the marker position and the spacing control, whose left
/// side is the indent and whose top and bottom are the spacing between items.
class TypographyListStyle final : public QWidget {
public:
    TypographyListStyle(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TypographyListStyle> listStyle,
        int columnWidth = 280, int mainControlWidth = 180, QWidget* parent = nullptr);
    ~TypographyListStyle() override;

    /// Re-wires the spacing control when the list style is another object.
    void setListStyle(std::shared_ptr<TNTailwind::TypographyListStyle> listStyle);
    const std::shared_ptr<TNTailwind::TypographyListStyle>& listStyle() const { return wiring_.listStyle(); }
    const std::shared_ptr<TNTailwind::TypographyEditor::SpacingModel>& spacingModel() const { return wiring_.spacingModel; }
    void refresh();

    QComboBox* unorderedPicker() const { return unordered_; }
    QComboBox* orderedPicker() const { return ordered_; }
    /// 0 "Outside", 1 "Inside".
    QAbstractButton* positionSegment(int index) const;
    Typography::SpacingView* spacingView() const { return spacing_; }

private:
    void follow();
    void scheduleRefresh();

    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    TNTailwind::TypographyEditor::ListSpacingWiring wiring_;
    QComboBox* unordered_;
    QComboBox* ordered_;
    QButtonGroup* position_;
    Typography::SpacingView* spacing_;
    bool refreshPending_ = false;
    Platform::AnyCancellable willChange_;
};

/// The pane of the selected typography; it follows the model's selection and text-style choice itself.
class TypographyView final : public QWidget {
public:
    using StyleChoice = TNTailwind::TypographyEditor::StyleChoice;

    TypographyView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
        QWidget* parent = nullptr);
    ~TypographyView() override;

    void refresh();
    const std::shared_ptr<TNTailwind::Typography>& typography() const { return typography_; }
    QLineEdit* nameField() const { return name_; }
    QAbstractButton* choiceSegment(StyleChoice choice) const;
    /// The pane shown: one of the two below is set.
    TypographyStyle* stylePane() const { return stylePane_; }
    TypographyListStyle* listPane() const { return listPane_; }

private:
    void scheduleRefresh();

    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    std::shared_ptr<TNTailwind::TailwindEditorUIModel> model_;
    std::shared_ptr<TNTailwind::Typography> typography_;
    QLineEdit* name_;
    QButtonGroup* choices_;
    QVBoxLayout* paneColumn_;
    QPointer<TypographyStyle> stylePane_;
    QPointer<TypographyListStyle> listPane_;
    bool refreshPending_ = false;
    Platform::AnyCancellable modelWillChange_;
    Platform::AnyCancellable typographyWillChange_;
};

class TypographyEditorView final : public ThemeItemPageView {
public:
    TypographyEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
        QWidget* parent = nullptr);

    /// The pane of the selected typography, or null.
    TypographyView* pane() const { return pane_; }

protected:
    std::string selectedId() const override;
    void select(const std::string& id) override;
    const void* detailKey() const override;
    QWidget* makeDetail(QWidget*& content) override;

private:
    QPointer<TypographyView> pane_;
};

}
