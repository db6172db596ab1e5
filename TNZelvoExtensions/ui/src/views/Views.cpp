/*
 * Holds two separate widgets: a frame whose size hint does not fall below a given width, and a
 * scroll area with a shadow at its top edge once it is scrolled down. The scroll area's
 * updateShadow() sets the band's place, strength and visibility together, and runs after
 * scrolling, resizing and palette changes.
 */
#include "TNZelvoExtensionsUI/MinimumWidthBox.h"
#include "TNZelvoExtensionsUI/TNShadowedScrollView.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace TNZelvoExtensionsUI {

MinimumWidthBox::MinimumWidthBox(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
    setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(false);
}

MinimumWidthBox& MinimumWidthBox::settingMinimumWidth(double minWidth)
{
    minWidth_ = minWidth;
    // Makes the parent layout ask for the size hint again.
    updateGeometry();
    return *this;
}

QSize MinimumWidthBox::sizeHint() const
{
    QSize hint = QFrame::sizeHint();
    // Rounded up so the box is not narrower than asked: 100.2 becomes 101.
    hint.setWidth(std::max(hint.width(), int(std::ceil(minWidth_))));
    return hint;
}

namespace {

/// The shadow band: black fading to clear over its height, above the viewport's content.
class ShadowBand : public QWidget {
public:
    explicit ShadowBand(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    double opacity = 0.1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QLinearGradient gradient(0, 0, 0, height());
        // Opacity becomes an alpha from 0 to 255, so 0.2 gives 51.
        gradient.setColorAt(0, QColor(0, 0, 0, int(std::lround(255 * opacity))));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        QPainter(this).fillRect(rect(), gradient);
    }
};

}

TNShadowedScrollView::TNShadowedScrollView(QWidget* parent)
    : QScrollArea(parent)
    , shadow_(new ShadowBand(this))
{
    shadow_->hide();
    updateShadow();
}

bool TNShadowedScrollView::isShadowVisible() const
{
    // isHidden() reads the band's own state, so the answer holds even while the scroll view itself
    // is not on screen.
    return !shadow_->isHidden();
}

double TNShadowedScrollView::shadowOpacity() const
{
    // Black shows less on a dark window, which therefore gets the stronger shadow.
    return palette().color(QPalette::Window).lightness() < 128 ? 0.2 : 0.1;
}

void TNShadowedScrollView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    updateShadow();
}

void TNShadowedScrollView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first: it adjusts the scroll bar's range, which can change the value the
    // shadow depends on.
    QScrollArea::resizeEvent(event);
    updateShadow();
}

void TNShadowedScrollView::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateShadow();
}

void TNShadowedScrollView::updateShadow()
{
    auto* band = static_cast<ShadowBand*>(shadow_);
    QRect viewportArea = viewport()->geometry();
    // The band is a child of the scroll area, not of the viewport, so it takes the viewport's
    // geometry to lie over its top.
    band->setGeometry(viewportArea.x(), viewportArea.y(), viewportArea.width(), shadowHeight);
    band->opacity = shadowOpacity();
    band->setVisible(verticalScrollBar()->value() > 0);
    band->raise();
    band->update();
}

}
