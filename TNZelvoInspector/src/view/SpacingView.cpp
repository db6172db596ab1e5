/*
 * Edits the spacing of four sides around a central link box. Each side has a number field and a
 * popup in the same place, and refresh() shows one kind or the other depending on the model's
 * custom mode. Edits and clicks go to the model, whose change notification leads back to
 * refresh(), so the view keeps no spacing state of its own. Clicking a quarter of the box toggles
 * that side's link, and clicking the icon switches the mode.
 */
#include "TNZelvoInspector/view/SpacingView.h"

#include "TNZelvoInspector/view/SpacingNumberField.h"
#include "TNZelvoInspector/view/SpacingPopup.h"
#include "TNZelvoInspector/view/ZelvoNSPopup.h"

#include <TNZelvoExtensions/SFIcons.h>
#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/SymbolIcons.h>

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace TNZelvoInspector {

namespace {

// Mouse presses are tested in this order too, so a point claimed by two neighbouring triangles
// goes to the side listed first.
constexpr SpacingModel::Side sides[] = { SpacingModel::Side::left, SpacingModel::Side::right, SpacingModel::Side::top, SpacingModel::Side::bottom };
constexpr int fieldWidth = 70;
constexpr int fieldHeight = 18;
constexpr int iconSize = 16;

QColor grey(double brightness) { return QColor::fromHsvF(0, 0, float(brightness), 1); }

/// The icon drawn in one colour: the picture's alpha filled with it.
QImage tinted(const QImage& picture, const QColor& colour)
{
    QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceIn keeps the alpha already in the image and replaces its colour, which is why the
    // format needs an alpha channel.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

}

QImage SpacingView::modeIcon()
{
    auto picture = TNZelvoExtensions::SymbolImages::systemSymbol("theatermask.and.paintbrush.fill");
    if (!picture)
        picture = TNZelvoExtensions::SymbolImages::systemSymbol("paintbrush.pointed.fill");
    // The picture is made at twice the 16-unit size it is drawn at, which keeps detail on dense
    // screens. If neither symbol exists the image is null and paintEvent() skips it.
    return picture ? TNZelvoExtensionsUI::pixmap(*picture, QSize(iconSize * 2, iconSize * 2), Qt::black).toImage() : QImage();
}

SpacingView::SpacingView(std::shared_ptr<SpacingModel> model, QWidget* parent, QSizeF linkViewSize, QSizeF settingSize)
    : QWidget(parent)
    , model_(std::move(model))
    , linkViewSize_(linkViewSize)
    , settingSize_(settingSize)
    , icon_(modeIcon())
{
    for (Side side : sides) {
        auto* number = new SpacingNumberField(this);
        number->setFixedWidth(fieldWidth);
        // The handlers only inform the model; the other fields follow when its notification
        // reaches refresh().
        number->valueEdited = [this, side](std::int64_t value) { model_->setNumber(side, value); };
        number->dragBegan = [this] { model_->beginDrag(); };
        number->dragEnded = [this] { model_->endDrag(); };
        numbers_[std::size_t(side)] = number;

        auto* popup = new SpacingPopup(this);
        popup->setFixedWidth(fieldWidth);
        popup->popup()->selectionChanged = [this, side](const QString& value) { model_->setSelection(side, value.toStdString()); };
        popups_[std::size_t(side)] = popup;
    }
    changedSub_ = model_->changed.sink([this] { refresh(); });
    refresh();
}

SpacingView::~SpacingView() = default;

QSize SpacingView::sizeHint() const
{
    // The width is the link box, one setting width and two fields: a box 60 wide with settings 80
    // wide gives 60 + 80 + 140 = 280.
    return QSize(int(std::ceil(linkViewSize_.width() + settingSize_.width() + 2 * fieldWidth)), 95);
}

QRectF SpacingView::linkBox() const
{
    // The floating-point rectangle gives the true middle, 47.5 for a height of 95, where whole
    // pixels would lose the half.
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - linkViewSize_.width() / 2, centre.y() - linkViewSize_.height() / 2, linkViewSize_.width(), linkViewSize_.height());
}

QPointF SpacingView::fieldCentre(Side side) const
{
    const QPointF centre = QRectF(rect()).center();
    // Half the box plus half a setting places a field's centre beyond the edge. With a box of 60
    // by 40 and settings of 80 by 20, the side fields lie 70 from the centre and the upper and
    // lower ones 30.
    const double dx = linkViewSize_.width() / 2 + settingSize_.width() / 2;
    const double dy = linkViewSize_.height() / 2 + settingSize_.height() / 2;
    switch (side) {
    case Side::left:
        return centre + QPointF(-dx, 0);
    case Side::right:
        return centre + QPointF(dx, 0);
    case Side::top:
        return centre + QPointF(0, -dy);
    case Side::bottom:
        return centre + QPointF(0, dy);
    }
    return centre;
}

QPainterPath SpacingView::linkContentShape(Side side) const
{
    // The box is cut along its diagonals into four triangles meeting in the middle, so each side
    // owns the quarter next to it. In a 40 by 40 box the point (5, 20) belongs to the left.
    const QRectF r = linkBox();
    const QPointF mid = r.center();
    QPolygonF triangle;
    switch (side) {
    case Side::left:
        triangle << r.topLeft() << r.bottomLeft() << mid;
        break;
    case Side::top:
        triangle << r.topLeft() << mid << r.topRight();
        break;
    case Side::right:
        triangle << r.topRight() << mid << r.bottomRight();
        break;
    case Side::bottom:
        triangle << r.bottomLeft() << r.bottomRight() << mid;
        break;
    }
    QPainterPath path;
    path.addPolygon(triangle);
    path.closeSubpath();
    return path;
}

QRectF SpacingView::iconRect() const { return QRectF(width() - 12 - iconSize, 8, iconSize, iconSize); }

QColor SpacingView::iconColor() const
{
    if (!model_->enabled())
        return TNZelvoExtensionsUI::tertiaryLabelColor(palette());
    // The accent marks the mode with popups; custom numbers use the quieter colour.
    return model_->useCustomSpacing() ? TNZelvoExtensionsUI::secondaryLabelColor(palette()) : TNZelvoExtensionsUI::accentColor(palette());
}

QColor SpacingView::linkColor(bool linked) const
{
    if (!model_->enabled())
        return TNZelvoExtensionsUI::tertiaryLabelColor(palette());
    return linked ? TNZelvoExtensionsUI::accentColor(palette()) : TNZelvoExtensionsUI::secondaryLabelColor(palette());
}

QColor SpacingView::linkBackgroundColor() const
{
    const bool dark = TNZelvoExtensionsUI::isDark(palette());
    if (dark)
        return grey(model_->enabled() ? 0.35 : 0.25);
    return grey(model_->enabled() ? 0.95 : 0.97);
}

void SpacingView::refresh()
{
    setEnabled(model_->enabled());
    const bool custom = model_->useCustomSpacing();
    // The list is built once and shared by the four popups, and left empty while they are hidden.
    std::vector<ZelvoNSPopup::PopupValue> entries;
    if (!custom) {
        for (const auto& option : model_->items())
            entries.push_back({ QString::fromStdString(option.title), QString::fromStdString(option.value) });
    }
    for (Side side : sides) {
        // Left and right share the horizontal link, top and bottom the vertical one.
        const bool linked = side == Side::left || side == Side::right ? model_->linkHorizontal() : model_->linkVertical();
        auto* number = numbers_[std::size_t(side)];
        auto* popup = popups_[std::size_t(side)];
        number->setVisible(custom);
        popup->setVisible(!custom);
        number->setLinked(linked);
        // A field being dragged keeps its own number, since each step it reports can lead straight
        // back here.
        if (!number->isDragging())
            number->setValue(model_->number(side));
        popup->setLinked(linked);
        if (!custom) {
            // The entries go in before the selection, so that the selection refers to the new
            // list.
            popup->popup()->setItems(entries);
            popup->popup()->setSelection(QString::fromStdString(model_->selection(side)));
        }
    }
    update();
}

void SpacingView::placeFields()
{
    for (Side side : sides) {
        const QPointF centre = fieldCentre(side);
        // Both kinds of field get the same frame, so switching the mode needs no new placement. A
        // centre at (150.5, 47.5) gives a left edge of 115.5, rounded to 116, and a top of 38.5,
        // rounded to 39.
        const QRect frame(int(std::lround(centre.x() - fieldWidth / 2.0)), int(std::lround(centre.y() - fieldHeight / 2.0)), fieldWidth, fieldHeight);
        numbers_[std::size_t(side)]->setGeometry(frame);
        popups_[std::size_t(side)]->setGeometry(frame);
    }
}

void SpacingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFields();
}

void SpacingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = linkBox();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 84));
    painter.drawRoundedRect(box.translated(0, 1), 4, 4);
    painter.setBrush(linkBackgroundColor());
    painter.drawRoundedRect(box, 4, 4);

    // Dashed axes, 5 on 5 off, with a 6-point gap at the centre.
    auto axis = [&](bool horizontal, bool linked) {
        QPen pen(linkColor(linked), 1, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
        // Qt measures dashes in pen widths, which equal units here because the pen is 1 wide.
        pen.setDashPattern({ 5, 5 });
        painter.setPen(pen);
        const QPointF mid = box.center();
        if (horizontal) {
            // Each half is drawn outwards from the middle, so its dashes start at the gap and the
            // two halves mirror each other.
            painter.drawLine(QPointF(mid.x() + 3, mid.y()), QPointF(box.right(), mid.y()));
            painter.drawLine(QPointF(mid.x() - 3, mid.y()), QPointF(box.left(), mid.y()));
        } else {
            painter.drawLine(QPointF(mid.x(), mid.y() + 3), QPointF(mid.x(), box.bottom()));
            painter.drawLine(QPointF(mid.x(), mid.y() - 3), QPointF(mid.x(), box.top()));
        }
    };
    axis(true, model_->linkHorizontal());
    axis(false, model_->linkVertical());

    if (!icon_.isNull())
        painter.drawImage(iconRect(), tinted(icon_, iconColor()));
}

void SpacingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    // The icon is tested before the triangles, so it wins wherever the two overlap.
    if (iconRect().contains(at)) {
        model_->setUseCustomSpacing(!model_->useCustomSpacing());
        return;
    }
    for (Side side : sides) {
        if (linkContentShape(side).contains(at)) {
            model_->toggleLink(side);
            return;
        }
    }
    // A press that hits neither the icon nor the box goes to the default handling, which lets it
    // pass to the parent.
    QWidget::mousePressEvent(event);
}

}
