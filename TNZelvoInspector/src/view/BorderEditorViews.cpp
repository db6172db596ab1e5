/*
 * Draws and runs an editor with four slots for border widths or corner radii. Each slot has a
 * number field and a popup around the same place, and the model's custom flag decides which of the
 * two is visible. A layout function turns the sizes it is given into offsets from the widget's
 * centre, and the two subclasses differ only in the layout they pass. Edits go straight to the
 * model, and its changed signal brings the new state back through refresh().
 */
#include "TNZelvoInspector/view/BorderEditorViews.h"

#include "TNZelvoInspector/view/SpacingNumberField.h"
#include "TNZelvoInspector/view/SpacingPopup.h"
#include "TNZelvoInspector/view/SpacingView.h"
#include "TNZelvoInspector/view/ZelvoNSPopup.h"

#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace TNZelvoInspector {

namespace {

constexpr int controlHeight = 18;
constexpr int toggleSize = 16;
constexpr int toggleTrailing = 12;
constexpr int toggleTop = 8;

// SourceIn keeps the picture's alpha and replaces its colour, so an icon of any colour becomes a
// silhouette in the given one. The caller rules out a null picture, on which no painter can open.
QImage tinted(const QImage& picture, const QColor& colour)
{
    QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

// The offsets describe centres, not corners: centre (100, 55) with width 70 gives x = 65 and y =
// 46.
QRect frameAround(QPointF centre, int width)
{
    return QRect(int(std::lround(centre.x() - width / 2.0)), int(std::lround(centre.y() - controlHeight / 2.0)), width, controlHeight);
}

// Each centre lies half a link box plus half a setting from the middle, so a control of the
// setting's size just touches the box's edge line. A 60 by 40 box with 70 by 18 settings gives x =
// 65 and y = 29. settingSize affects only these distances; the controls themselves take their size
// from numberWidth and controlHeight.
BorderEditorView::Layout widthLayout(QSizeF linkViewSize, QSizeF settingSize)
{
    const double x = linkViewSize.width() / 2 + settingSize.width() / 2;
    const double y = linkViewSize.height() / 2 + settingSize.height() / 2;
    BorderEditorView::Layout layout;
    layout.linkViewSize = linkViewSize;
    // Top, right, bottom, left.
    layout.numberOffsets = { QPointF(0, -y), QPointF(x, 0), QPointF(0, y), QPointF(-x, 0) };
    layout.popupOffsets = layout.numberOffsets;
    layout.numberWidth = 70;
    layout.popupWidth = 70;
    layout.toggle = BorderEditorView::TogglePlace::topTrailing;
    layout.drawsLinkView = true;
    layout.height = 110;
    return layout;
}

// Both columns sit 15 left of their symmetric places, which frees space for the toggle at the
// trailing edge. With a 60 wide box and 66 wide settings, xL is -78 and xR is 48. The left fields
// then reach 111 from the centre and the right popups 83, and the difference of 28 is exactly
// toggleSize plus toggleTrailing.
BorderEditorView::Layout radiusLayout(QSizeF linkViewSize, QSizeF settingSize)
{
    const double xL = -(linkViewSize.width() / 2 + settingSize.width() / 2) - 15;
    const double xR = linkViewSize.width() / 2 + settingSize.width() / 2 - 15;
    const double yT = -(linkViewSize.height() / 2 + settingSize.height() / 2);
    const double yB = -yT;
    BorderEditorView::Layout layout;
    layout.linkViewSize = linkViewSize;
    // Top left, top right, bottom left, bottom right.
    layout.numberOffsets = { QPointF(xL, yT), QPointF(xR, yT), QPointF(xL, yB), QPointF(xR, yB) };
    // The right popups are narrower than the number fields but shifted by 5, so they end at xR +
    // 35 where the fields end at xR + 33.
    layout.popupOffsets = { QPointF(xL, yT), QPointF(xR + 5, yT), QPointF(xL, yB), QPointF(xR + 5, yB) };
    layout.numberWidth = 66;
    layout.popupWidth = 60;
    layout.toggle = BorderEditorView::TogglePlace::trailingCentre;
    layout.drawsLinkView = false;
    layout.height = 50;
    return layout;
}

}

BorderEditorView::BorderEditorView(std::shared_ptr<BorderEditorModel> model, Layout layout, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , layout_(layout)
    , icon_(SpacingView::modeIcon())
{
    // Border boxes step by one pixel, unrounded, with no Shift variant.
    const SpacingNumberField::Stepping stepping { 1, 0, false };
    for (int slot = 0; slot < 4; ++slot) {
        auto* number = new SpacingNumberField(stepping, this);
        number->setFixedWidth(layout_.numberWidth);
        // Every handler captures slot by value, because it must keep its own index after the loop
        // has moved on.
        number->valueEdited = [this, slot](std::int64_t value) { model_->setNumber(slot, value); };
        number->dragBegan = [this] { model_->beginDrag(); };
        number->dragEnded = [this] { model_->endDrag(); };
        numbers_[std::size_t(slot)] = number;

        auto* popup = new SpacingPopup(this);
        popup->setFixedWidth(layout_.popupWidth);
        popup->popup()->selectionChanged = [this, slot](const QString& value) { model_->setSelection(slot, value.toStdString()); };
        popups_[std::size_t(slot)] = popup;
    }
    changedSub_ = model_->changed.sink([this] { refresh(); });
    // Called once by hand so the controls show the model's state without waiting for a change.
    refresh();
}

BorderEditorView::~BorderEditorView() = default;

// Takes the farthest reach of a control or of half the link box from the centre and doubles it, so
// a lopsided layout still fits around a centred box. Offsets of 65 with 70 wide controls reach
// 100, which makes the hint 200 wide.
QSize BorderEditorView::sizeHint() const
{
    double reach = layout_.linkViewSize.width() / 2;
    for (int slot = 0; slot < 4; ++slot) {
        reach = std::max(reach, std::abs(layout_.numberOffsets[std::size_t(slot)].x()) + layout_.numberWidth / 2.0);
        reach = std::max(reach, std::abs(layout_.popupOffsets[std::size_t(slot)].x()) + layout_.popupWidth / 2.0);
    }
    return QSize(int(std::ceil(2 * reach)), layout_.height);
}

QRectF BorderEditorView::linkBox() const
{
    const QPointF c = centre();
    const QSizeF size = layout_.linkViewSize;
    return QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
}

// Painting and hit testing both use this rectangle, so the clickable area matches the icon. In a
// view 50 high the centred toggle starts at y = 17.
QRectF BorderEditorView::toggleRect() const
{
    const double x = width() - toggleTrailing - toggleSize;
    const double y = layout_.toggle == TogglePlace::topTrailing ? toggleTop : (height() - toggleSize) / 2.0;
    return QRectF(x, y, toggleSize, toggleSize);
}

// The accent colour marks the popup mode, not the custom one, and a disabled model overrides both.
QColor BorderEditorView::toggleColor() const
{
    if (!model_->enabled())
        return TNZelvoExtensionsUI::tertiaryLabelColor(palette());
    return model_->useCustom() ? TNZelvoExtensionsUI::secondaryLabelColor(palette()) : TNZelvoExtensionsUI::accentColor(palette());
}

QColor BorderEditorView::linkViewColor() const
{
    return QColor::fromHsvF(0, 0, TNZelvoExtensionsUI::isDark(palette()) ? 0.35f : 0.95f, 1);
}

void BorderEditorView::refresh()
{
    setEnabled(model_->enabled());
    const bool custom = model_->useCustom();
    std::vector<ZelvoNSPopup::PopupValue> entries;
    if (!custom) {
        for (const auto& option : model_->entries())
            entries.push_back({ QString::fromStdString(option.title), QString::fromStdString(option.value) });
    }
    for (int slot = 0; slot < 4; ++slot) {
        auto* number = numbers_[std::size_t(slot)];
        auto* popup = popups_[std::size_t(slot)];
        number->setVisible(custom);
        popup->setVisible(!custom);
        // A change signalled in mid-drag must not overwrite the value the user is dragging.
        if (!number->isDragging())
            number->setValue(model_->number(slot));
        if (!custom) {
            // The items go in first, so the selection is applied to the current entries and not to
            // the previous ones.
            popup->popup()->setItems(entries);
            popup->popup()->setSelection(QString::fromStdString(model_->selection(slot)));
        }
    }
    update();
}

// Hidden controls are placed too, so refresh() can swap a slot's field and popup without a new
// layout pass.
void BorderEditorView::placeControls()
{
    const QPointF c = centre();
    for (int slot = 0; slot < 4; ++slot) {
        numbers_[std::size_t(slot)]->setGeometry(frameAround(c + layout_.numberOffsets[std::size_t(slot)], layout_.numberWidth));
        popups_[std::size_t(slot)]->setGeometry(frameAround(c + layout_.popupOffsets[std::size_t(slot)], layout_.popupWidth));
    }
}

void BorderEditorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void BorderEditorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (layout_.drawsLinkView) {
        // The outline, 3 wide, over its one-pixel shadow.
        const QRectF box = linkBox().adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 84), 3));
        // The shadow must be painted before the outline, which then covers all but its lower edge.
        // The box is inset by half the pen width, so the stroke's outer edge falls on linkBox().
        painter.drawRoundedRect(box.translated(0, 1), 4, 4);
        painter.setPen(QPen(linkViewColor(), 3));
        painter.drawRoundedRect(box, 4, 4);
    }
    if (!icon_.isNull())
        painter.drawImage(toggleRect(), tinted(icon_, toggleColor()));
}

// Qt sends no mouse presses to a disabled widget, so the setEnabled() call in refresh() also
// blocks the toggle.
void BorderEditorView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && toggleRect().contains(event->position())) {
        model_->setUseCustom(!model_->useCustom());
        return;
    }
    QWidget::mousePressEvent(event);
}

BorderWidthView::BorderWidthView(std::shared_ptr<BorderWidthModel> model, QWidget* parent, QSizeF linkViewSize, QSizeF settingSize)
    : BorderEditorView(std::move(model), widthLayout(linkViewSize, settingSize), parent)
{
}

BorderRadiusView::BorderRadiusView(std::shared_ptr<BorderRadiusModel> model, QWidget* parent, QSizeF linkViewSize, QSizeF settingSize)
    : BorderEditorView(std::move(model), radiusLayout(linkViewSize, settingSize), parent)
{
}

}
