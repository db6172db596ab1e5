#pragma once

#include "TNZelvoInspector/SpacingModel.h"

#include <Platform/Cancellable.h>

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <array>
#include <memory>

namespace TNZelvoInspector {

class SpacingNumberField;
class SpacingPopup;

/// The four-side spacing editor over a `SpacingModel`: a link box in the middle with a field on each edge
/// (drag-to-change numbers in custom mode, theme step pop-ups otherwise) and the mode icon in the top trailing
/// corner. Tapping a triangle of the box toggles that axis's link from the tapped side. Disabled while the
/// model is; it redraws after every change of the model.
class SpacingView : public QWidget {
public:
    using Side = SpacingModel::Side;

    explicit SpacingView(std::shared_ptr<SpacingModel> model, QWidget* parent = nullptr, QSizeF linkViewSize = { 110, 65 },
        QSizeF settingSize = { 0, 0 });
    ~SpacingView() override;

    const std::shared_ptr<SpacingModel>& model() const { return model_; }

    QRectF linkBox() const;
    /// Where the side's field is centred.
    QPointF fieldCentre(Side side) const;
    /// The triangle of the link box whose base is the side's edge.
    QPainterPath linkContentShape(Side side) const;
    QRectF iconRect() const;

    SpacingNumberField* numberField(Side side) const { return numbers_[std::size_t(side)]; }
    SpacingPopup* popup(Side side) const { return popups_[std::size_t(side)]; }

    QColor iconColor() const;
    QColor linkColor(bool linked) const;
    QColor linkBackgroundColor() const;

    /// The link box with a field beside each side, as high as the row.
    QSize sizeHint() const override;

    /// The mode icon's picture: its symbol, or the paintbrush where the symbol set lacks it.
    static QImage modeIcon();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeFields();

    std::shared_ptr<SpacingModel> model_;
    QSizeF linkViewSize_;
    QSizeF settingSize_;
    std::array<SpacingNumberField*, 4> numbers_ {};
    std::array<SpacingPopup*, 4> popups_ {};
    QImage icon_;
    Platform::AnyCancellable changedSub_;
};

}
