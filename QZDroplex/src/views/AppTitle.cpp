/*
 * Draws the app icon above the word mark and reports clicks and the pointer's entry through
 * callbacks. The container supplies a scale and an animated hit count; the frames are computed in
 * unscaled units from them, and the painter applies the scale. TitleClicks separately counts runs
 * of quick clicks.
 */
#include "views/AppTitle.h"

#include "views/Resources.h"

#include <QZDroplex/BouncyView.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace QZDroplex {

int TitleClicks::click(long long nowMs)
{
    // A run restarts after a fifth click or too long a pause. With an interval of 400, clicks at
    // 0, 300 and 600 count 1, 2, 3, and one at 1100 counts 1 again.
    if (count_ == 0 || count_ >= 5 || nowMs - last_ > intervalMs_)
        count_ = 0;
    ++count_;
    last_ = nowMs;
    return count_;
}

namespace {

constexpr double iconSide = 90;
constexpr double wordMarkHeight = 45;
constexpr double spacing = 3;

}

AppTitle::AppTitle(const BouncyView& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setAttribute(Qt::WA_Hover);
}

QSizeF AppTitle::baseSize() const
{
    // Undoes the painter's scale, so that centring in these units is centring in the widget.
    double factor = container_.scale();
    return QSizeF(width() / factor, height() / factor);
}

QRectF AppTitle::iconFrame() const
{
    double hits = container_.animatedHits();
    // Each hit lifts the icon by 15 units, while it pushes the word mark down by 5.
    return QRectF((baseSize().width() - iconSide) / 2, hits * -15, iconSide, iconSide);
}

QRectF AppTitle::wordMarkFrame() const
{
    double hits = container_.animatedHits();
    QSizeF natural = wordMark().defaultSize();
    // Keeps the proportions: a drawing of 200 by 50 becomes 180 by 45. One without a height gets
    // width 0 instead of a division by zero.
    double width = natural.height() > 0 ? natural.width() * wordMarkHeight / natural.height() : 0;
    return QRectF((baseSize().width() - width) / 2, iconSide + spacing + hits * 5 - 25, width, wordMarkHeight);
}

void AppTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(container_.scale(), container_.scale());
    QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        QRectF frame = iconFrame();
        // Asks for the pixels really shown, so the icon stays sharp: a screen ratio of 2 and a
        // scale of 1.5 need 270.
        double ratio = devicePixelRatioF() * container_.scale();
        QPixmap pixmap = icon.pixmap(QSize(int(iconSide * ratio), int(iconSide * ratio)));
        painter.drawPixmap(frame, pixmap, QRectF(pixmap.rect()));
    }
    wordMark().render(&painter, wordMarkFrame());
}

void AppTitle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onClick)
        onClick();
}

void AppTitle::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt reports the second click of a quick pair as a double click: it is a click of the run all the same.
    mousePressEvent(event);
}

void AppTitle::enterEvent(QEnterEvent*)
{
    if (onEnter)
        onEnter();
}

}
