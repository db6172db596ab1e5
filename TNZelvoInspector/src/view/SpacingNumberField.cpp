/*
 * A box showing a whole number that the user changes by dragging. A press opens the drag, pointer
 * travel is turned into steps by dragChanged(), and a release, or being disabled, closes it
 * through endDrag(). The owner hears of this through dragBegan, valueEdited and dragEnded. Values
 * set by the owner through setValue() repaint the box without calling valueEdited, so passing a
 * model value in does not come back as an edit.
 */
#include "TNZelvoInspector/view/SpacingNumberField.h"

#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <limits>

namespace TNZelvoInspector {

namespace {

// The sum of two 64-bit numbers always fits in 128 bits, so the limits can be compared before
// narrowing. The largest value plus 1 therefore stays the largest value.
std::int64_t saturated(__int128 value)
{
    constexpr auto low = std::numeric_limits<std::int64_t>::min();
    constexpr auto high = std::numeric_limits<std::int64_t>::max();
    return value < low ? low : value > high ? high : std::int64_t(value);
}

QColor grey(double brightness) { return QColor::fromHsvF(0, 0, float(brightness), 1); }

}

SpacingNumberField::SpacingNumberField(QWidget* parent)
    : SpacingNumberField(Stepping(), parent)
{
}

SpacingNumberField::SpacingNumberField(Stepping stepping, QWidget* parent)
    : QWidget(parent)
    , stepping_(stepping)
{
    setCursor(Qt::SizeVerCursor);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(11);
    setFont(font);
    setFixedHeight(18);
}

std::int64_t SpacingNumberField::saturatingAdd(std::int64_t value, std::int64_t delta) { return saturated(__int128(value) + delta); }

// Rounds to the nearest multiple, with halves going away from zero. With step 8, 19 gives 16, 20
// gives 24 and -20 gives -24. A step of zero or less leaves the value alone.
std::int64_t SpacingNumberField::roundedToMultiple(std::int64_t value, std::int64_t step)
{
    if (step <= 0)
        return value;
    __int128 quotient = value / step;
    // The remainder takes the sign of the value, so the two tests below cover positive and
    // negative values separately; 128 bits leave room for doubling it.
    const __int128 remainder = value % step;
    if (2 * remainder >= step)
        ++quotient;
    else if (2 * remainder <= -step)
        --quotient;
    // Out of range, the nearest multiple is the one toward zero.
    if (quotient * step > std::numeric_limits<std::int64_t>::max())
        --quotient;
    else if (quotient * step < std::numeric_limits<std::int64_t>::min())
        ++quotient;
    return std::int64_t(quotient * step);
}

void SpacingNumberField::setValue(std::int64_t value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

void SpacingNumberField::setLinked(bool linked)
{
    if (linked == linked_)
        return;
    linked_ = linked;
    update();
}

QColor SpacingNumberField::backgroundColor() const
{
    const bool dark = TNZelvoExtensionsUI::isDark(palette());
    // The disabled look comes before the linked one, here and in textColor().
    if (!isEnabled())
        return grey(dark ? 0.3 : 0.97);
    if (linked_)
        return TNZelvoExtensionsUI::accentColor(palette());
    return dark ? grey(0.5) : QColor(Qt::white);
}

QColor SpacingNumberField::textColor() const
{
    if (!isEnabled())
        return TNZelvoExtensionsUI::tertiaryLabelColor(palette());
    return linked_ ? QColor(Qt::white) : TNZelvoExtensionsUI::labelColor(palette());
}

void SpacingNumberField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom pixel row is left free for the shadow.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0, -0.5, -1);
    // A one-pixel drop shadow below the rounded box.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 84));
    painter.drawRoundedRect(box.translated(0, 1), 3, 3);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(textColor());
    painter.drawText(box, Qt::AlignCenter, QString::number(qlonglong(value_)));
}

void SpacingNumberField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressAt_ = event->position();
    lastDragTranslation_ = 0;
    dragging_ = true;
    // The drag is announced before the first dragChanged(), because the press alone can edit: with
    // step 8 and rounding on, a value of 13 becomes 16 without any movement.
    if (dragBegan)
        dragBegan();
    dragChanged(QPointF(0, 0), event->modifiers());
}

void SpacingNumberField::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The distance is taken from the press, not from the previous event; dragChanged() keeps track
    // of what is already used up.
    dragChanged(event->position() - pressAt_, event->modifiers());
}

void SpacingNumberField::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    endDrag();
}

void SpacingNumberField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A field disabled in the middle of a drag still closes it.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && dragging_)
        endDrag();
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

void SpacingNumberField::endDrag()
{
    lastDragTranslation_ = 0;
    // The flag is cleared before the callback, so an owner refreshing from dragEnded finds the
    // drag closed.
    dragging_ = false;
    if (dragEnded)
        dragEnded();
}

void SpacingNumberField::dragChanged(QPointF translation, Qt::KeyboardModifiers modifiers)
{
    // Right and up both count as increase, since y grows downwards. Moving 10 to the right gives
    // 5.
    const double t = (translation.x() - translation.y()) / 2;
    // The reference point moves only when a step is made, so slow movements add up. After a step
    // at 5 the next needs more than 9, and a single event makes one step at most, however far it
    // jumps.
    const double d = t - lastDragTranslation_;
    const bool shift = stepping_.shiftStep > 0 && modifiers.testFlag(Qt::ShiftModifier);
    const std::int64_t step = shift ? stepping_.shiftStep : stepping_.step;
    std::int64_t next = value_;
    if (d > 4) {
        lastDragTranslation_ = t;
        next = saturatingAdd(next, step);
    } else if (d < -4) {
        lastDragTranslation_ = t;
        next = saturatingAdd(next, -step);
    }
    // Steps made with shift keep their exact result, while plain ones are pulled to a multiple of
    // the normal step.
    if (!shift && stepping_.roundToStep)
        next = roundedToMultiple(next, stepping_.step);
    if (next == value_)
        return;
    // The value is stored before the callback, so an owner that answers with setValue() of the
    // same number changes nothing.
    value_ = next;
    update();
    if (valueEdited)
        valueEdited(next);
}

}
