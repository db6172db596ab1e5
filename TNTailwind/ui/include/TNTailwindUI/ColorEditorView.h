#pragma once
// The colour palette editor: the theme's custom strips and its base strips, each group under a section header,
// every strip an editing row (title renamed in place, duplicate, remove, "Custom" switch, the eleven shades with
// the colour pickers over them) or, in the inspector style, a chooser row. The rules are ColorEditorModel's; the
// widgets feed it the user's steps and show what it answers.

#include <TNTailwind/editors/ColorEditorModel.h>

#include <TNZelvoExtensionsUI/ColorWell.h>

#include <Platform/Cancellable.h>

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace TNZelvoExtensionsUI {
class Switch;
}

namespace TNTailwindUI {

class SectionHeaderView;
class SymbolView;
class Transition;

/// A plain button showing a symbol in the secondary label colour, or in `hoverColor` while the pointer is over it.
class HoverSymbolButton final : public QAbstractButton {
public:
    HoverSymbolButton(QString symbol, QColor hoverColor, int points, QWidget* parent = nullptr);
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbol_;
    QColor hoverColor_;
    int points_;
    bool hovered_ = false;
};

/// The strip's name, or while it is renamed the field that writes each edit into the strip; the pencil while
/// the pointer is over an editable title (fading in and out in 0.2 s), the checkmark while renaming.
class ColorStripTitle final : public QWidget {
public:
    ColorStripTitle(std::shared_ptr<TNTailwind::ColorStrip> strip, std::shared_ptr<TNTailwind::ColorEditorModel> model, bool canEdit,
        QWidget* parent = nullptr);

    void setCanEdit(bool canEdit);
    void refresh();
    TNTailwind::ColorStripTitleModel& title() { return title_; }
    QLabel* nameLabel() const { return label_; }
    QLineEdit* nameField() const { return field_; }
    SymbolView* icon() const { return icon_; }
    /// 0 hidden ... 1 shown; in between while the pencil fades.
    double pencilOpacity() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hover(bool inside);
    void showIcon();

    TNTailwind::ColorStripTitleModel title_;
    QLabel* label_;
    QLineEdit* field_;
    SymbolView* icon_;
    Transition* pencil_;
    bool wasRenaming_ = false;
};

/// The duplicate and remove buttons and the "Custom" switch (shown only while `canEdit`).
class ColorStripControls final : public QWidget {
public:
    ColorStripControls(std::shared_ptr<TNTailwind::ColorStrip> strip, std::function<void()> duplicate, std::function<void()> remove,
        bool canEdit, QWidget* parent = nullptr);

    void setCanEdit(bool canEdit);
    void refresh();
    HoverSymbolButton* duplicateButton() const { return duplicate_; }
    HoverSymbolButton* removeButton() const { return remove_; }
    TNZelvoExtensionsUI::Switch* customSwitch() const { return switch_; }
    QWidget* customBox() const { return customBox_; }

private:
    std::shared_ptr<TNTailwind::ColorStrip> strip_;
    bool canEdit_;
    bool hasRemove_;
    HoverSymbolButton* duplicate_;
    HoverSymbolButton* remove_;
    QWidget* customBox_;
    TNZelvoExtensionsUI::Switch* switch_;
};

/// A colour well over one swatch slot; it writes each colour the panel reports into its strip, and Cancel in
/// the panel writes back the colour it opened with.
class ColorPickerWell final : public TNZelvoExtensionsUI::ColorWell {
public:
    ColorPickerWell(std::shared_ptr<TNTailwind::ColorStrip> strip, QWidget* parent = nullptr);
    const TNTailwind::ColorPickerSlot& slot() const { return slot_; }
    void setSlot(const TNTailwind::ColorPickerSlot& slot);
    QSize sizeHint() const override { return { 24, 16 }; }

private:
    std::weak_ptr<TNTailwind::ColorStrip> strip_;
    TNTailwind::ColorPickerSlot slot_ { TNZelvoExtensions::Brightness::fiveHunred, true, 0, 0 };
    QColor opening_;
    QMetaObject::Connection rejected_;
};

/// The eleven shades of a strip: in the editor style each with its hex text at the bottom; in the inspector
/// style the highlighted cells with their indicator. In the editor form of an editable strip the pickers sit
/// over it and a click on a swatch picks the base colour's shade.
class ColorSwatchRow final : public QWidget {
public:
    ColorSwatchRow(std::shared_ptr<TNTailwind::ColorStrip> strip, std::shared_ptr<TNTailwind::ColorEditorModel> model, QWidget* parent = nullptr);

    /// Pickers and clicks (editor form only).
    void setEditable(bool editable);
    void refresh();
    /// The cell of a point, or nothing outside the cells.
    std::optional<TNZelvoExtensions::Brightness> shadeAt(QPointF point) const;
    QRectF cellRect(TNZelvoExtensions::Brightness shade) const;
    const std::vector<ColorPickerWell*>& pickers() const { return pickers_; }
    /// Chooser form: takes the model's hovered shade for this strip, its indicator fading over or at once.
    void followHover(bool animated);
    /// How strongly the cell's indicator shows: 0 none ... 1 full.
    double indicatorOpacity(TNZelvoExtensions::Brightness shade) const;

    /// The chooser's hooks: a click and the pointer entering a cell.
    std::function<void(TNZelvoExtensions::Brightness)> clicked;
    std::function<void(TNZelvoExtensions::Brightness)> entered;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePickers();
    void pointerAt(QPointF point);

    std::shared_ptr<TNTailwind::ColorStrip> strip_;
    std::shared_ptr<TNTailwind::ColorEditorModel> model_;
    bool editable_ = false;
    std::vector<ColorPickerWell*> pickers_;
    std::optional<TNZelvoExtensions::Brightness> inside_;
    // The hovered cell of this strip with its indicator fading in, and the cell left, fading out.
    std::optional<TNZelvoExtensions::Brightness> hovered_;
    std::optional<TNZelvoExtensions::Brightness> left_;
    Transition* hoverIn_;
    Transition* hoverOut_;
};

/// The editing row: the 130-point left panel of title and controls beside the shades, on a rounded grey ground.
class ColorStripEditorView final : public QWidget {
public:
    ColorStripEditorView(std::shared_ptr<TNTailwind::ColorStrip> strip, std::shared_ptr<TNTailwind::ColorEditorModel> model,
        TNTailwind::ColorStripRow flags, std::function<void()> duplicate, std::function<void()> remove, QWidget* parent = nullptr);

    void setFlags(TNTailwind::ColorStripRow flags);
    void refresh();
    ColorStripTitle* title() const { return title_; }
    ColorStripControls* controls() const { return controls_; }
    ColorSwatchRow* swatches() const { return swatches_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<TNTailwind::ColorStrip> strip_;
    ColorStripTitle* title_;
    ColorStripControls* controls_;
    ColorSwatchRow* swatches_;
};

/// The chooser row: the shades, the capitalised title over them (hidden while the strip is hovered; it fades in
/// 0.14 s when the pointer enters a cell, as the indicator does) and the accent ring around a selected strip.
class ColorStripChooserView final : public QWidget {
public:
    ColorStripChooserView(std::shared_ptr<TNTailwind::ColorStrip> strip, std::shared_ptr<TNTailwind::ColorEditorModel> model,
        QWidget* parent = nullptr);

    void refresh();
    ColorSwatchRow* swatches() const { return swatches_; }
    QLabel* titleLabel() const { return title_; }
    /// 0 hidden ... 1 shown; in between while the title fades.
    double titleOpacity() const;
    bool showsRing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showTitle();

    std::shared_ptr<TNTailwind::ColorStrip> strip_;
    std::shared_ptr<TNTailwind::ColorEditorModel> model_;
    ColorSwatchRow* swatches_;
    QLabel* title_;
    Transition* titleShown_;
    // The hover changed while the row was on screen: the next refresh fades instead of switching at once.
    bool hoverAnimated_ = false;
    Platform::AnyCancellable hoveredStrip_;
    Platform::AnyCancellable hoveredShade_;
};

/// One strip: the editing row, or the chooser row in the inspector style. Follows its strip and the model.
class ColorStripView final : public QWidget {
public:
    ColorStripView(std::shared_ptr<TNTailwind::ColorStrip> strip, std::shared_ptr<TNTailwind::ColorEditorModel> model,
        TNTailwind::ColorStripRow flags, std::function<void()> duplicate, std::function<void()> remove, QWidget* parent = nullptr);
    ~ColorStripView() override;

    const std::shared_ptr<TNTailwind::ColorStrip>& strip() const { return strip_; }
    const TNTailwind::ColorStripRow& flags() const { return flags_; }
    void setFlags(const TNTailwind::ColorStripRow& flags);
    void refresh();
    /// Exactly one of the two is set.
    ColorStripEditorView* editor() const { return editor_; }
    ColorStripChooserView* chooser() const { return chooser_; }
    /// Fades the row in from nothing (a duplicated strip).
    void fadeIn();
    /// 0 ... 1 while the row fades in; 1 at rest.
    double opacity() const;

private:
    void build();
    void scheduleRefresh();

    std::shared_ptr<TNTailwind::ColorStrip> strip_;
    std::shared_ptr<TNTailwind::ColorEditorModel> model_;
    TNTailwind::ColorStripRow flags_;
    std::function<void()> duplicate_;
    std::function<void()> remove_;
    TNTailwind::ColorEditorStyle builtStyle_;
    ColorStripEditorView* editor_ = nullptr;
    ColorStripChooserView* chooser_ = nullptr;
    Transition* fade_ = nullptr;
    bool refreshPending_ = false;
    Platform::AnyCancellable stripWillChange_;
    Platform::AnyCancellable modelWillChange_;
};

/// The palette: "Custom Colors" and "Theme Colors". Rows are kept by strip object across rebuilds, so a row
/// being renamed keeps its field, focus and caret while each keystroke changes the theme. After a duplicate or a
/// remove on screen the new row fades in, the removed one's picture fades out and the rows and groups that moved
/// slide to their places (0.1 s); an added row shows at once.
class ColorEditorView final : public QScrollArea {
public:
    ColorEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::ColorEditorModel> model,
        TNTailwind::ColorEditorStyle display = TNTailwind::ColorEditorStyle::themeEditor, QWidget* parent = nullptr);
    ~ColorEditorView() override;

    TNTailwind::ColorPaletteModel& palette() { return palette_; }
    const std::shared_ptr<TNTailwind::ColorEditorModel>& model() const { return model_; }
    SectionHeaderView* header(TNTailwind::ColorStripGroup::Kind kind) const;
    std::vector<ColorStripView*> rows(TNTailwind::ColorStripGroup::Kind kind) const;
    /// Rebuilds now (the view otherwise rebuilds once at the next turn of the event loop after a change).
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Group {
        QWidget* box = nullptr;
        SectionHeaderView* header = nullptr;
        QVBoxLayout* rowsLayout = nullptr;
        std::vector<ColorStripView*> rows;
    };
    void scheduleRebuild();
    void rebuildGroup(Group& group, const TNTailwind::ColorStripGroup& rows, std::multimap<const TNTailwind::ColorStrip*, ColorStripView*>& spare);
    /// Runs a duplicate or remove; the rebuild it causes animates the rows.
    void animatedChange(const std::function<void()>& change);
    /// The rows and group boxes with their positions in their parents, to slide from after a rebuild.
    std::vector<std::pair<QPointer<QWidget>, QPoint>> positions() const;
    void slideFrom(const std::vector<std::pair<QPointer<QWidget>, QPoint>>& before);
    void placeSliding();
    void endSlide();

    TNTailwind::ColorPaletteModel palette_;
    std::shared_ptr<TNTailwind::ColorEditorModel> model_;
    TNTailwind::ColorEditorStyle display_;
    QWidget* content_;
    Group custom_;
    Group theme_;
    bool rebuildPending_ = false;
    bool animateRows_ = false;
    struct Sliding {
        QPointer<QWidget> widget;
        QPoint home;
        QPoint offset;
    };
    std::vector<Sliding> sliding_;
    bool placing_ = false;
    // 1 at the old places ... 0 at home.
    Transition* slide_;
    Platform::AnyCancellable paletteWillChange_;
    Platform::AnyCancellable styleChange_;
};

}
