/*
 * Paints the two status cells of the project grid: a row of pulsing dots while a load runs and a
 * notice when it has failed. The dots move while their view is shown: a repeating timer steps the
 * dot model, and each step restarts an animation that blends from the sizes on screen to the new
 * ones, which paintEvent() then draws. Hiding the view ends both. The notice keeps no layout state
 * and works out its icon and text positions from the widget's size and font at each paint.
 */
#include "TNMarketplace/views/MarketplaceStatusViews.h"

#include "views/Localized.h"

#include <TNZelvoExtensions/SFIcons.h>
#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/SymbolIcons.h>

#include <Platform/Clock.h>
#include <Platform/Image.h>
#include <Platform/MainExecutor.h>

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace TNMarketplace {

namespace {

constexpr int defaultPadding = 16;
constexpr int dotSpacing = 8;
constexpr int stackSpacing = 5;

// Gives a null pixmap when the symbol is unknown or the size is not positive. QPainter draws
// nothing for a null pixmap, so callers paint it unchecked.
QPixmap symbolPixmap(const char* name, int pixels, const QColor& color)
{
    auto symbol = TNZelvoExtensions::SymbolImages::systemSymbol(name);
    if (!symbol || pixels <= 0)
        return {};
    return TNZelvoExtensionsUI::pixmap(*symbol, QSize(pixels, pixels), color);
}

QFont headlineFont(const QFont& base)
{
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

}

MarketplaceLoadingView::MarketplaceLoadingView(std::shared_ptr<Platform::Clock> clock, QWidget* parent)
    : QWidget(parent)
    , clock_(std::move(clock))
    , animation_(new QVariantAnimation(this))
{
    // Both arrays start from the model's sizes, so a paint before the first tick shows full dots
    // and the first blend does not grow them from zero.
    for (int i = 0; i < MarketplaceLoadingDots::count; ++i)
        shown_[i] = from_[i] = dots_.size(i);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    // Converted from seconds to milliseconds. The animation is 0.2 s longer than the timer
    // interval set in showEvent(), so a tick normally cuts the previous blend short, which is why
    // tick() starts from the sizes on screen.
    animation_->setDuration(int(std::lround((MarketplaceLoadingDots::duration + 0.1) * 1000)));
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        for (int i = 0; i < MarketplaceLoadingDots::count; ++i)
            shown_[i] = from_[i] + (dots_.size(i) - from_[i]) * t;
        update();
    });
}

MarketplaceLoadingView::~MarketplaceLoadingView() = default;

QSize MarketplaceLoadingView::sizeHint() const
{
    // One large dot, two small ones and two gaps. With sizes of 12 and 8 that is 12 + 16 + 16 =
    // 44, or 76 with the padding. It holds for three dots, so a change of count has to be made
    // here too.
    const int width = int(MarketplaceLoadingDots::largeSize + 2 * MarketplaceLoadingDots::smallSize) + 2 * dotSpacing;
    return QSize(width + 2 * defaultPadding, int(MarketplaceLoadingDots::largeSize) + 2 * defaultPadding);
}

void MarketplaceLoadingView::showEvent(QShowEvent*)
{
    auto main = Platform::installedMainExecutor();
    // Without a main executor the dots are painted but stand still. A timer already held is kept,
    // so a second show event does not start another beside it.
    if (!main || timer_)
        return;
    const auto interval = std::chrono::duration_cast<Platform::Clock::Duration>(
        std::chrono::duration<double>(MarketplaceLoadingDots::duration - 0.1));
    // A tick can be queued on the executor when the view is deleted; the QPointer is null by then
    // and the tick does nothing.
    QPointer<MarketplaceLoadingView> self(this);
    // The executor is the process's main one, which outlives every window.
    timer_ = clock_->scheduleRepeating(interval, *main, [self] {
        if (self)
            self->tick();
    });
}

void MarketplaceLoadingView::hideEvent(QHideEvent*)
{
    // The sizes stay as they were at this moment, and the next tick blends on from them.
    timer_.cancel();
    animation_->stop();
}

void MarketplaceLoadingView::tick()
{
    // The sizes on screen have to be saved before the new blend begins, or a dot caught halfway
    // would jump. The animation is stopped first because start() has no effect on one that is
    // running.
    from_ = shown_;
    dots_.tick();
    animation_->stop();
    animation_->start();
}

void MarketplaceLoadingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QColor color = TNZelvoExtensionsUI::tertiaryLabelColor(palette());
    // Rendered at twice the device size of the largest dot, so drawing scales it down and edges
    // stay smooth. The pixmap is kept until the pixel size or the palette's colour changes, as
    // after a move to another screen or a theme switch.
    const int pixels = int(std::ceil(MarketplaceLoadingDots::largeSize * devicePixelRatioF() * 2));
    if (dot_.isNull() || dot_.width() != pixels || dotColor_ != color.rgba()) {
        dot_ = symbolPixmap("circle.fill", pixels, color);
        dotColor_ = color.rgba();
    }
    // Summed from the current sizes, so the row stays centred during a blend. At rest it is 16 +
    // 12 + 8 + 8 = 44, and in a view 198 wide the first dot starts at 77.
    double total = dotSpacing * (MarketplaceLoadingDots::count - 1);
    for (double size : shown_)
        total += size;
    double x = (width() - total) / 2;
    const double middle = height() / 2.0;
    for (double size : shown_) {
        painter.drawPixmap(QRectF(x, middle - size / 2, size, size), dot_, QRectF(dot_.rect()));
        x += size + dotSpacing;
    }
}

MarketplaceErrorView::MarketplaceErrorView(QWidget* parent)
    : QWidget(parent)
{
}

QString MarketplaceErrorView::headline() const
{
    return localized("Failed to access marketplace");
}

QString MarketplaceErrorView::secondLine() const
{
    return localized("Please check you're online");
}

// Applies the aspect ratio to the width inside the padding, then adds the padding back. For 198 at
// 16 : 13 that is 166 * 13 / 16 = 134.875, rounded to 135, plus 32: 167. A width below the padding
// gives 32.
int MarketplaceErrorView::heightForWidth(int width) const
{
    const double inner = std::max(0, width - 2 * defaultPadding);
    return int(std::lround(inner / MarketplaceMeasures::errorAspectRatio)) + 2 * defaultPadding;
}

void MarketplaceErrorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The stack fitted into 16 : 13 inside the padding, centred.
    QRectF available = QRectF(rect()).adjusted(defaultPadding, defaultPadding, -defaultPadding, -defaultPadding);
    QSizeF boxSize = QSizeF(MarketplaceMeasures::errorAspectRatio, 1).scaled(available.size(), Qt::KeepAspectRatio);
    QRectF box(QPointF(0, 0), boxSize);
    box.moveCenter(available.center());

    const QFont headlineFace = headlineFont(font());
    const QFontMetrics headlineMetrics(headlineFace), bodyMetrics(font());
    const double textHeight = headlineMetrics.height() + stackSpacing + bodyMetrics.height();
    // The icon gets the height that text, gap and its own padding leave. A box 134.875 high with
    // two lines of 16 leaves 134.875 - 37 - 5 - 32 = 60.875. A small box leaves zero, and a narrow
    // one can make iconSide negative; both mean text without an icon.
    const double iconArea = std::max(0.0, box.height() - textHeight - stackSpacing - 2 * defaultPadding);
    const double iconSide = std::min(iconArea, box.width() - 2 * defaultPadding);
    // Adds up the same amounts by which y moves below. Change them together, or the stack is no
    // longer centred.
    const double stackHeight = (iconSide > 0 ? iconSide + 2 * defaultPadding + stackSpacing : 0) + textHeight;
    double y = box.center().y() - stackHeight / 2;

    if (iconSide > 0) {
        const int pixels = int(std::lround(iconSide * devicePixelRatioF()));
        QPixmap icon = symbolPixmap("icloud.slash", pixels, TNZelvoExtensionsUI::tertiaryLabelColor(palette()));
        painter.drawPixmap(QRectF(box.center().x() - iconSide / 2, y + defaultPadding, iconSide, iconSide), icon, QRectF(icon.rect()));
        y += iconSide + 2 * defaultPadding + stackSpacing;
    }
    // The lines may use the padding too: a column is narrow for the headline.
    const QRectF lines(rect().x() + 2, 0, rect().width() - 4, 0);
    const int textWidth = int(lines.width());
    painter.setFont(headlineFace);
    painter.setPen(TNZelvoExtensionsUI::labelColor(palette()));
    painter.drawText(QRectF(lines.x(), y, lines.width(), headlineMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
        headlineMetrics.elidedText(headline(), Qt::ElideRight, textWidth));
    y += headlineMetrics.height() + stackSpacing;
    painter.setFont(font());
    painter.setPen(TNZelvoExtensionsUI::secondaryLabelColor(palette()));
    painter.drawText(QRectF(lines.x(), y, lines.width(), bodyMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
        bodyMetrics.elidedText(secondLine(), Qt::ElideRight, textWidth));
}

}
