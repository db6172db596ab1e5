/*
 * Paints a rounded, shadowed box behind a child popup and chooses its colour from the linked,
 * enabled and dark states. The linked state is kept here for the box and passed on to the child,
 * so both change together.
 */
#include "TNZelvoInspector/view/SpacingPopup.h"

#include "TNZelvoInspector/view/ZelvoNSPopup.h"

#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QEvent>
#include <QPainter>

namespace TNZelvoInspector {

SpacingPopup::SpacingPopup(QWidget* parent)
    : QWidget(parent)
    , popup_(new ZelvoNSPopup(this))
{
    setFixedHeight(18);
}

void SpacingPopup::setLinked(bool linked)
{
    linked_ = linked;
    popup_->setLinked(linked);
    update();
}

QColor SpacingPopup::backgroundColor() const
{
    // Linked is tested before enabled, so a disabled linked box keeps its accent and the greys
    // apply to unlinked boxes alone.
    if (linked_) {
        // The accent stays while disabled: take it from the active colours, not the disabled ones.
        QPalette active = palette();
        active.setCurrentColorGroup(QPalette::Active);
        return TNZelvoExtensionsUI::accentColor(active);
    }
    const bool dark = TNZelvoExtensionsUI::isDark(palette());
    if (isEnabled())
        return dark ? QColor::fromHsvF(0, 0, 0.5f, 1) : QColor(Qt::white);
    return QColor::fromHsvF(0, 0, dark ? 0.3f : 0.97f, 1);
}

void SpacingPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0, -0.5, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 84));
    painter.drawRoundedRect(box.translated(0, 1), 3, 3);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(box, 3, 3);
}

void SpacingPopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The child covers the box but not the bottom pixel row, where the shadow shows.
    popup_->setGeometry(rect().adjusted(0, 0, 0, -1));
}

void SpacingPopup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colour depends on both the enabled state and the palette, so either change repaints the
    // box.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

}
