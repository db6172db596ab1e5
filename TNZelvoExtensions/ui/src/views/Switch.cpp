/*
 * Paints a checkable button as a rounded track with a knob at its right end when checked and its
 * left end when not; QAbstractButton keeps the state and handles the clicks.
 */
#include "TNZelvoExtensionsUI/Switch.h"

#include "TNZelvoExtensionsUI/ColorRoles.h"

#include <QPainter>

namespace TNZelvoExtensionsUI {

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Switch::sizeHint() const { return { 30, 18 }; }

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    QColor fill = isChecked() ? accentColor(palette()) : palette().color(QPalette::Mid);
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    // The knob keeps a gap of 2 inside the track. At the hinted 30 by 18 the track is 28 by 16 and
    // the knob 12 wide, at x = 15 when checked and x = 3 otherwise.
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    QColor knobColor(Qt::white);
    if (!isEnabled())
        knobColor.setAlphaF(0.7);
    painter.setBrush(knobColor);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

}
