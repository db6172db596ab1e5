/*
 * Draws equally wide segments and lets the user choose one by left click or arrow key. User
 * choices go through pick, which moves the selection and then calls activated; the setters change
 * it silently, so a host can push state in without hearing an echo. selected_ is either a valid
 * index into segments_ or -1 for none. Painting and hit testing both use segmentRect, which keeps
 * them in agreement.
 */
#include "TNZelvoInspector/view/SegmentedControl.h"

#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace TNZelvoInspector {

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent)
{
    // Focus comes by Tab only, so a click picks a segment without taking the focus from another
    // field.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentedControl::setSegments(std::vector<Segment> segments)
{
    segments_ = std::move(segments);
    // A selection past the new end falls back to the first segment: with index 2 selected,
    // shrinking to two segments selects 0. An existing -1 stays -1.
    if (selected_ >= segmentCount())
        selected_ = segments_.empty() ? -1 : 0;
    update();
}

void SegmentedControl::setSelectedSegment(int index)
{
    selected_ = index >= 0 && index < segmentCount() ? index : -1;
    update();
}

QRectF SegmentedControl::segmentRect(int index) const
{
    // The max avoids dividing by zero when there are no segments. Widths are fractional: 200
    // pixels over three segments give about 66.7 each.
    const double width = double(this->width()) / std::max(1, segmentCount());
    return QRectF(index * width, 0, width, height());
}

void SegmentedControl::pick(int index)
{
    if (index < 0 || index >= segmentCount())
        return;
    // The selection is in place before the callback runs, so the callback can read or change it.
    // Picking the current segment again still calls activated.
    setSelectedSegment(index);
    if (activated)
        activated(index);
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    for (int i = 0; i < segmentCount(); ++i) {
        // QRectF counts its edges as inside, so a point on a shared border goes to the left
        // segment, which is tested first.
        if (segmentRect(i).contains(event->position())) {
            pick(i);
            return;
        }
    }
}

void SegmentedControl::keyPressEvent(QKeyEvent* event)
{
    // Keys that cannot move the selection go to the base class. With none selected, Left is passed
    // on while Right picks segment 0, since -1 + 1 is 0.
    if (event->key() == Qt::Key_Left && selected_ > 0)
        pick(selected_ - 1);
    else if (event->key() == Qt::Key_Right && selected_ + 1 < segmentCount())
        pick(selected_ + 1);
    else
        QWidget::keyPressEvent(event);
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = TNZelvoExtensionsUI::secondaryLabelColor(colours);
    border.setAlphaF(0.3);
    painter.setPen(QPen(border, 1));
    painter.setBrush(colours.color(QPalette::Button));
    painter.drawRoundedRect(frame, 5, 5);

    const QColor text = isEnabled() ? TNZelvoExtensionsUI::labelColor(colours) : TNZelvoExtensionsUI::tertiaryLabelColor(colours);
    for (int i = 0; i < segmentCount(); ++i) {
        const QRectF cell = segmentRect(i);
        // A divider belongs to a segment's left edge and is dropped beside the selected one. With
        // four segments and index 1 selected, only segment 3 draws a line.
        if (i == selected_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours.color(QPalette::Base));
            painter.drawRoundedRect(cell.adjusted(2, 2, -2, -2), 4, 4);
        } else if (i > 0 && i - 1 != selected_) {
            painter.setPen(QPen(border, 1));
            painter.drawLine(QPointF(cell.left(), cell.top() + 5), QPointF(cell.left(), cell.bottom() - 5));
        }
        const Segment& segment = segments_[std::size_t(i)];
        if (!segment.title.isEmpty()) {
            QFont font = this->font();
            font.setPointSizeF(11);
            painter.setFont(font);
            painter.setPen(text);
            painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignCenter, painter.fontMetrics().elidedText(segment.title, Qt::ElideRight, int(cell.width()) - 8));
        } else if (!segment.image.isNull()) {
            // Template pictures take the text colour.
            QImage tinted = segment.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            {
                // The inner scope ends this painter before the image is drawn below.
                QPainter tint(&tinted);
                tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tint.fillRect(tinted.rect(), text);
            }
            // A cell of 40 by 16 gives min(14, 12) = 12, one of 40 by 24 gives 14. Cells of 4
            // pixels or less show no picture.
            const double side = std::min(14.0, std::min(cell.width(), cell.height()) - 4);
            if (side > 0) {
                const QSizeF size = QSizeF(tinted.size()).scaled(side, side, Qt::KeepAspectRatio);
                const QRectF target(cell.center().x() - size.width() / 2, cell.center().y() - size.height() / 2, size.width(), size.height());
                painter.drawImage(target, tinted);
            }
        }
    }
}

}
