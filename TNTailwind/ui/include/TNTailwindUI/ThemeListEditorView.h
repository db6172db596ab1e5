#pragma once
// The panes of the theme's length scales: the custom section of editable item rows and the theme section of
// base rows (theme rows, or item rows while base editing is on). One pane over the list-editor model; the
// three members are thin subclasses that only pick the member.

#include <TNTailwind/editors/ThemeListEditorModel.h>

#include <Platform/Cancellable.h>

#include <QScrollArea>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QVBoxLayout;

namespace TNZelvoExtensionsUI {
class Stepper;
}

namespace TNTailwindUI {

class SectionHeaderView;
class SpacingGauge;

/// The background a row shows: clear, or the secondary label colour at 10 % while the pointer is over it.
class HoverRow : public QWidget {
public:
    explicit HoverRow(QWidget* parent = nullptr);
    bool isHovered() const { return hovered_; }
    /// The row's context menu, made anew; the caller owns it.
    virtual QMenu* makeMenu() = 0;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool hovered_ = false;
};

/// An editable row: name field, rem field and stepper, "rem", the pixel text and the slider. Each user edit
/// writes through the model at once; a field shows the model's value again when its editing ends, and keeps its
/// text (and cursor) while it has the focus.
class ThemeListItemRow final : public HoverRow {
public:
    ThemeListItemRow(TNTailwind::ThemeListEditorModel& model, const TNTailwind::ThemeListRow& row, QWidget* parent = nullptr);

    void show(const TNTailwind::ThemeListRow& row);
    const TNTailwind::ThemeListRow& row() const { return row_; }
    QMenu* makeMenu() override;

    QLineEdit* nameField() const { return name_; }
    QLineEdit* remField() const { return rem_; }
    TNZelvoExtensionsUI::Stepper* stepper() const { return stepper_; }
    QLabel* pixelLabel() const { return pixels_; }
    QSlider* slider() const { return slider_; }

private:
    TNTailwind::ThemeListEditorModel& model_;
    TNTailwind::ThemeListRow row_;
    QLineEdit* name_;
    QLineEdit* rem_;
    TNZelvoExtensionsUI::Stepper* stepper_;
    QLabel* pixels_;
    QSlider* slider_;
};

/// A read-only base row: name, rem, pixels and the gauge; dimmed while a custom item overrides it.
class ThemeListThemeRow final : public HoverRow {
public:
    ThemeListThemeRow(TNTailwind::ThemeListEditorModel& model, const TNTailwind::ThemeListRow& row, QWidget* parent = nullptr);

    void show(const TNTailwind::ThemeListRow& row);
    const TNTailwind::ThemeListRow& row() const { return row_; }
    QMenu* makeMenu() override;

    QLabel* nameLabel() const { return name_; }
    QLabel* remLabel() const { return rem_; }
    QLabel* pixelLabel() const { return pixels_; }
    SpacingGauge* gauge() const { return gauge_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    TNTailwind::ThemeListEditorModel& model_;
    TNTailwind::ThemeListRow row_;
    QLabel* name_;
    QLabel* rem_;
    QLabel* pixels_;
    SpacingGauge* gauge_;
};

class ThemeListEditorView : public QScrollArea {
public:
    ThemeListEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, TNTailwind::ThemeListMember member, QWidget* parent = nullptr);
    ~ThemeListEditorView() override;

    TNTailwind::ThemeListEditorModel& model() { return *model_; }

    /// Brings the rows to the model now (a change otherwise does so at the next turn of the event loop).
    void refresh();
    /// How many refreshes ran (for tests and benchmarks).
    int refreshCount() const { return refreshCount_; }

    SectionHeaderView* customHeader() const { return customHeader_; }
    SectionHeaderView* themeHeader() const { return themeHeader_; }
    /// The row widget of an item id, or null. Item rows and theme rows by section.
    HoverRow* rowWidget(const std::string& id) const;
    ThemeListItemRow* itemRow(const std::string& id) const;
    ThemeListThemeRow* themeRow(const std::string& id) const;
    /// The rows of a section in their order, with the dividers between them (for layout tests).
    QWidget* customContent() const { return customContent_; }
    QWidget* themeContent() const { return themeContent_; }

private:
    struct Section;
    void scheduleRefresh();
    void refreshSection(Section& section, const std::vector<TNTailwind::ThemeListRow>& rows, bool customSection, bool leadingDivider);

    std::unique_ptr<TNTailwind::ThemeListEditorModel> model_;
    SectionHeaderView* customHeader_;
    SectionHeaderView* themeHeader_;
    QWidget* customContent_;
    QWidget* themeContent_;
    std::unique_ptr<Section> custom_;
    std::unique_ptr<Section> base_;
    bool refreshPending_ = false;
    int refreshCount_ = 0;
    Platform::AnyCancellable willChange_;
};

/// The spacing pane: the custom spacing steps and the base steps, never base editing.
class SpacingEditorView final : public ThemeListEditorView {
public:
    explicit SpacingEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent = nullptr);
};

class BorderWidthEditorView final : public ThemeListEditorView {
public:
    explicit BorderWidthEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent = nullptr);
};

class BorderRadiusEditorView final : public ThemeListEditorView {
public:
    explicit BorderRadiusEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent = nullptr);
};

}
