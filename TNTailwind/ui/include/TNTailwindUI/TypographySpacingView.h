#pragma once
// The typography editor's four-sided spacing control over a TypographyEditor::SpacingModel: the link box in the
// middle, a control on each of its sides (theme-step pop-ups, or numbers changed by dragging in custom mode), and
// the mode glyph in the top trailing corner. Tapping a triangle of the link box links or unlinks that side with
// its opposite, and the link's colours change over in 0.2 s, easing out. The rules are SpacingControlRules';
// these widgets show them.

#include "TNTailwindUI/TypographyPopup.h"

#include <TNTailwind/editors/ColorStripControl.h>
#include <TNTailwind/editors/SpacingControlRules.h>
#include <TNTailwind/editors/SpacingModel.h>

#include <Platform/Cancellable.h>

#include <QWidget>

#include <array>
#include <memory>

class QUndoStack;

namespace TNTailwindUI {
class HostUndoGroup;
class Transition;
}

namespace TNTailwindUI::Typography {

using Side = TNTailwind::TypographyEditor::Side;

/// Paints the common field look (rounded 3, accent when linked, else white or mid grey) behind its content.
class SpacingField : public QWidget {
public:
    explicit SpacingField(QWidget* parent = nullptr);
    enum class Change { atOnce, animated };
    void setLinked(bool linked, Change change = Change::atOnce);
    bool linked() const { return linked_; }
    /// 0 unlinked ... 1 linked; in between while the colours change over.
    double linkProgress() const;
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void linkProgressChanged() { update(); }

private:
    bool linked_ = false;
    Transition* link_;
};

/// A side's number, changed by dragging (right or up raises it). The resize cursor is the widget's own, so it
/// shows while the pointer is over the number and nothing else changes.
class NumberView : public SpacingField {
public:
    NumberView(std::shared_ptr<TNTailwind::TypographyEditor::SpacingModel> model, Side side, QUndoStack* undoStack, QWidget* parent = nullptr);
    ~NumberView() override;

    std::int64_t value() const;
    QString text() const;
    QColor textColor() const;
    const TNTailwind::TypographyEditor::NumberDrag& drag() const { return drag_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragEvent(QMouseEvent* event);

    std::shared_ptr<TNTailwind::TypographyEditor::SpacingModel> model_;
    Side side_;
    std::unique_ptr<HostUndoGroup> undo_;
    TNTailwind::TypographyEditor::NumberDrag drag_;
    QPointF pressAt_;
    bool pressed_ = false;
};

/// A side's theme-step pop-up on the field look.
class SpacingPopup : public SpacingField {
public:
    SpacingPopup(std::shared_ptr<TNTailwind::TypographyEditor::SpacingModel> model, Side side, QWidget* parent = nullptr);
    ZelvoNSPopup* popup() const { return popup_; }
    void refresh(const std::vector<PopupValue>& items);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void linkProgressChanged() override;

private:
    std::shared_ptr<TNTailwind::TypographyEditor::SpacingModel> model_;
    Side side_;
    ZelvoNSPopup* popup_;
};

class SpacingView : public QWidget {
public:
    explicit SpacingView(std::shared_ptr<TNTailwind::TypographyEditor::SpacingModel> model, QUndoStack* undoStack = nullptr,
        QWidget* parent = nullptr, QSizeF linkViewSize = { 110, 65 }, QSizeF settingSize = { 0, 0 });
    ~SpacingView() override;

    const std::shared_ptr<TNTailwind::TypographyEditor::SpacingModel>& model() const { return model_; }
    QRectF linkBox() const;
    QRectF glyphRect() const;
    /// Where a side's control is centred.
    QPointF controlCentre(Side side) const;
    NumberView* numberView(Side side) const { return numbers_[std::size_t(side)]; }
    SpacingPopup* spacingPopup(Side side) const { return popups_[std::size_t(side)]; }
    QColor glyphColor() const;
    QColor linkLineColor(bool linked) const;
    /// The colour a link line is drawn in now: in between the two while it changes over after a tap.
    enum class LinkAxis { horizontal, vertical };
    QColor linkLineColor(LinkAxis axis) const;
    /// How many times the pop-ups were refilled (the model's or the theme's steps announced a change).
    int popupRefills() const { return refills_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    void follow();
    void place();

    std::shared_ptr<TNTailwind::TypographyEditor::SpacingModel> model_;
    QSizeF linkViewSize_;
    QSizeF settingSize_;
    std::array<NumberView*, 4> numbers_ {};
    std::array<SpacingPopup*, 4> popups_ {};
    Platform::AnyCancellable willChange_;
    Platform::AnyCancellable spacingsChanged_;
    std::shared_ptr<TNTailwind::ZelvoTheme> followedTheme_;
    bool refreshPending_ = false;
    // A tap on the link box: the next refresh changes the link colours over instead of at once.
    bool animateLinks_ = false;
    // Horizontal, vertical: 0 unlinked ... 1 linked.
    std::array<Transition*, 2> linkLines_ {};
    int refills_ = 0;
};

}
