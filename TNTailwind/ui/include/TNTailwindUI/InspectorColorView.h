#pragma once
// The theme colour control over an InspectorColorModel: the strip of the eleven shades with a draggable thumb,
// the shade label while the pointer is over it or a drag runs, the chevron that asks for the chooser, and the
// read-only variant. A clicked shade draws the thumb over to it (0.15 s) and the label slides to its other end
// when the shown shade crosses 500 (0.1 s), both easing out. The rules (geometry, shade under the thumb, the drag machine) are ColorStripControl's; the
// widget feeds it pointer positions and paints what it answers.

#include <TNTailwind/editors/ColorStripControl.h>
#include <TNTailwind/editors/InspectorColorModel.h>

#include <Platform/Cancellable.h>

#include <QWidget>

#include <memory>
#include <optional>

class QUndoStack;

namespace TNTailwind {
class ZelvoTheme;
}

namespace TNTailwindUI {

class ThemeColorChooserVC;
class Transition;

/// One drag's undo group on the host's stack: what the owner registers during the drag becomes one step; a
/// group in which nothing was registered leaves no step behind.
class HostUndoGroup final : public TNTailwind::UndoGrouping {
public:
    explicit HostUndoGroup(QUndoStack* stack)
        : stack_(stack)
    {
    }
    void beginUndoGroup() override;
    void endUndoGroup() override;

private:
    QUndoStack* stack_;
    bool open_ = false;
};

/// The strip and its chevron (the interactive control), or one swatch of the committed shade (read-only).
class InspectorColorStripView : public QWidget {
public:
    InspectorColorStripView(std::shared_ptr<TNTailwind::InspectorColorModel> model, QUndoStack* undoStack, QWidget* parent = nullptr);
    ~InspectorColorStripView() override;

    const std::shared_ptr<TNTailwind::InspectorColorModel>& model() const { return model_; }

    /// The area of the eleven swatches (inside the 2-point padding, left of the chevron).
    QRectF stripRect() const;
    QRectF chevronRect() const;
    TNTailwind::ColorStripGeometry geometry() const;
    /// The thumb in widget coordinates; nothing when none is drawn (disabled, no colour, read-only, not laid out).
    std::optional<QRectF> thumbRect() const;
    /// The shade label's rectangle; nothing while it is hidden.
    std::optional<QRectF> labelRect() const;
    bool isHovering() const { return hovering_; }
    bool isDragging() const { return drag_.isDragging(); }
    /// Whether the control reacts to the pointer: enabled, not read-only.
    bool isInteractive() const;
    /// Where the label stands between its leading (0) and trailing (1) end; in between while it slides.
    double labelSideProgress() const;
    /// Whether the thumb is still moving to a clicked shade.
    bool isThumbMoving() const;

    QSize sizeHint() const override { return { 160, 28 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    bool showsLabel() const;
    /// The label heads for the side of `displayed`: sliding while it shows, at once while it is hidden.
    void followLabelSide(TNZelvoExtensions::Brightness displayed);
    void pick(TNZelvoExtensions::Brightness shade);
    /// The drag's offset plus the move to a clicked shade, in points.
    double thumbOffset() const;

    std::shared_ptr<TNTailwind::InspectorColorModel> model_;
    HostUndoGroup undo_;
    TNTailwind::ColorStripDrag drag_;
    Transition* labelSide_;
    // The thumb's distance from the committed shade's cell, in cells, while it moves to a clicked shade.
    Transition* pickCells_;
    bool picking_ = false;
    Platform::AnyCancellable willChange_;
    Platform::AnyCancellable enabled_;
    Platform::AnyCancellable brightness_;
    Platform::AnyCancellable brightnessDragging_;
    bool hovering_ = false;
    std::optional<QPointF> pressAt_;
    bool pressOnChevron_ = false;
    double dragOffset_ = 0;
};

/// The control without a chooser of its own: the host installs the model's showColorPicker and closeColorPicker.
class InspectorColorView : public QWidget {
public:
    explicit InspectorColorView(std::shared_ptr<TNTailwind::InspectorColorModel> model, QUndoStack* undoStack = nullptr, QWidget* parent = nullptr);
    InspectorColorStripView* strip() const { return strip_; }

private:
    InspectorColorStripView* strip_;
};

/// The control with the theme's colour chooser built in, shown in a pop-up under the chevron.
class InspectorColorViewWithChooser : public QWidget {
public:
    InspectorColorViewWithChooser(std::shared_ptr<TNTailwind::InspectorColorModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme,
        QUndoStack* undoStack = nullptr, QWidget* parent = nullptr);
    ~InspectorColorViewWithChooser() override;

    InspectorColorStripView* strip() const { return strip_; }
    /// The pop-up frame holding the chooser, made at the first show.
    QWidget* popover() const { return popover_; }
    ThemeColorChooserVC* chooser() const { return chooser_; }
    /// Where the pop-up is placed from, in this widget's coordinates: (maxX - 32, minY, 22, height).
    QRect popoverAnchor() const;

    void showColorPicker();
    void closeColorPicker();

private:
    void installCallbacks();

    std::shared_ptr<TNTailwind::InspectorColorModel> model_;
    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    InspectorColorStripView* strip_;
    QWidget* popover_ = nullptr;
    ThemeColorChooserVC* chooser_;
};

}
