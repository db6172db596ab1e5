#pragma once

#include "TNZelvoInspector/BorderEditorModels.h"

#include <Platform/Cancellable.h>

#include <QImage>
#include <QWidget>

#include <array>
#include <memory>

namespace TNZelvoInspector {

class SpacingNumberField;
class SpacingPopup;

/// The border editors' common view over a `BorderEditorModel`: four drag-to-change number boxes (custom mode) or
/// theme step pop-ups (theme mode) placed around the centre, and the mode toggle. The width and radius editors
/// differ only in the `Layout`. Disabled while the model is; redraws after every change of the model.
class BorderEditorView : public QWidget {
public:
    enum class TogglePlace { topTrailing, trailingCentre };
    struct Layout {
        QSizeF linkViewSize;
        /// Offsets from the centre of each slot's number box and pop-up.
        std::array<QPointF, 4> numberOffsets;
        std::array<QPointF, 4> popupOffsets;
        int numberWidth = 70;
        int popupWidth = 70;
        TogglePlace toggle = TogglePlace::topTrailing;
        /// The rounded outline in the centre (border width).
        bool drawsLinkView = false;
        int height = 110;
    };

    BorderEditorView(std::shared_ptr<BorderEditorModel> model, Layout layout, QWidget* parent = nullptr);
    ~BorderEditorView() override;

    const std::shared_ptr<BorderEditorModel>& editorModel() const { return model_; }
    const Layout& layout() const { return layout_; }

    SpacingNumberField* numberField(int slot) const { return numbers_.at(std::size_t(slot)); }
    SpacingPopup* popup(int slot) const { return popups_.at(std::size_t(slot)); }
    QPointF centre() const { return QRectF(rect()).center(); }
    QRectF linkBox() const;
    QRectF toggleRect() const;
    /// Tertiary while disabled, else secondary in custom mode and the accent in theme mode.
    QColor toggleColor() const;
    QColor linkViewColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeControls();

    std::shared_ptr<BorderEditorModel> model_;
    Layout layout_;
    std::array<SpacingNumberField*, 4> numbers_ {};
    std::array<SpacingPopup*, 4> popups_ {};
    QImage icon_;
    Platform::AnyCancellable changedSub_;
};

/// The border width editor: sides at ±(w/2) and ±(h/2) of a 110 x 65 centre with its outline, boxes and pop-ups
/// 70 wide, the toggle in the top trailing corner.
class BorderWidthView final : public BorderEditorView {
public:
    using Side = BorderWidthModel::Side;
    explicit BorderWidthView(std::shared_ptr<BorderWidthModel> model, QWidget* parent = nullptr, QSizeF linkViewSize = { 110, 65 },
        QSizeF settingSize = { 0, 0 });
    SpacingNumberField* numberField(Side side) const { return BorderEditorView::numberField(int(side)); }
    SpacingPopup* popup(Side side) const { return BorderEditorView::popup(int(side)); }
};

/// The border radius editor: corners around a 70 x 30 centre shifted 15 to the left (pop-ups on the right 5
/// further), boxes 66 and pop-ups 60 wide, the toggle at the trailing edge, vertically centred.
class BorderRadiusView final : public BorderEditorView {
public:
    using Corner = BorderRadiusModel::Corner;
    explicit BorderRadiusView(std::shared_ptr<BorderRadiusModel> model, QWidget* parent = nullptr, QSizeF linkViewSize = { 70, 30 },
        QSizeF settingSize = { 0, 0 });
    SpacingNumberField* numberField(Corner corner) const { return BorderEditorView::numberField(int(corner)); }
    SpacingPopup* popup(Corner corner) const { return BorderEditorView::popup(int(corner)); }
};

}
