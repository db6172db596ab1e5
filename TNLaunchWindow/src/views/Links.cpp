/*
 * Shows the launch window's four link buttons and its version label. Links sets the buttons in a
 * two by two grid that moves down as the game's hit count rises, at the scale of the BouncyView
 * that holds it. Each LinkButton paints itself from that scale and its own hover factor, and the
 * store's button also runs a timer for the pulse around its border. AppVersion copies its text to
 * the clipboard on a click and animates a notice when the shared CopiedState changes.
 */
#include "views/Links.h"

#include "TNLaunchWindow/TNLaunchModel.h"
#include "views/Resources.h"

#include <QZDroplex/BouncyView.h>
#include <QZDroplex/DroplexModel.h>
#include <TNZelvoExtensions/WebLinks.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>

namespace TNLaunchWindow {

namespace {

// The trail runs 2 outside the frame; the hovered frame is 1.1 times as large.
constexpr qreal pulseOutset = 2;
constexpr qreal hoveredScale = 1.1;
constexpr qreal pulseOpacity = 0.3;
constexpr int frameIntervalMs = 17; // at most 60 frames a second

QFont boldSubheadline(QFont font)
{
    font.setPointSizeF(11);
    font.setBold(true);
    return font;
}

void openWebLink(TNZelvoExtensions::WebLink link)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(TNZelvoExtensions::webLink(link).absoluteString())));
}

}

// Masks the content and the widget holding it, so that clicks outside the region pass to what lies
// beneath. Qt takes an empty region as no mask at all, so one pixel is used instead. The
// container's mask is replaced on each call, so two such contents in one container would undo each
// other's.
void takeClicksOnlyIn(QWidget& content, const QRegion& region)
{
    content.setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
    if (QWidget* container = content.parentWidget())
        container->setMask(content.mask().translated(content.pos()));
}

LinkButton::LinkButton(const QString& symbol, const QString& title, bool borderPulse, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , borderPulse_(borderPulse)
    , hoverAnimation_(new QVariantAnimation(this))
{
    setText(title);
    setFont(boldSubheadline(font()));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    hoverAnimation_->setDuration(200);
    hoverAnimation_->setEasingCurve(QEasingCurve::Linear);
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hover_ = value.toReal();
        update();
    });
    timer_.setObjectName(QStringLiteral("borderPulse"));
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(frameIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &LinkButton::tick);
}

// Room for a link at its largest, so hovering needs no new layout. At scale 1 a 140 x 28 frame
// grows to 154 x 30.8; the margin of 2 * (2 + 1.2) = 6.4 for the trail makes 160.4 x 37.2, rounded
// up to 161 x 38.
QSize LinkButton::laidOutSize(qreal scale)
{
    const qreal margin = 2 * (pulseOutset + 1.2);
    return { int(std::ceil((frameSize.width() * hoveredScale + margin) * scale)),
        int(std::ceil((frameSize.height() * hoveredScale + margin) * scale)) };
}

void LinkButton::setOuterScale(qreal scale)
{
    outerScale_ = scale;
    update();
}

// The widget keeps its size while the hover factor runs between 1 and 1.1, so the frame grows
// about a fixed centre.
QRectF LinkButton::frameRect() const
{
    const QSizeF size = frameSize * outerScale_ * hover_;
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

// The part that one frame of the pulse has to repaint. The outset uses the hovered scale even at
// rest, so it is wide enough at each moment of the hover animation.
QRect LinkButton::pulseRect() const
{
    const qreal outset = (pulseOutset + 1.2) * outerScale_ * hoveredScale;
    return frameRect().adjusted(-outset, -outset, outset, outset).toAlignedRect() & rect();
}

void LinkButton::resizeEvent(QResizeEvent*)
{
    outline_ = QPainterPath();
}

void LinkButton::paintPulse(QPainter& painter, double phase)
{
    const qreal scale = outerScale_ * hover_;
    const QRectF outlineRect = frameRect().adjusted(-pulseOutset * scale, -pulseOutset * scale, pulseOutset * scale,
        pulseOutset * scale);
    // The path and its length are kept between frames and worked out again only when the bounds
    // differ, as they do while the hover factor changes.
    if (outline_.isEmpty() || outline_.boundingRect() != outlineRect) {
        outline_ = QPainterPath();
        outline_.addRoundedRect(outlineRect, 6 * scale, 6 * scale);
        outlineLength_ = outline_.length();
    }
    // A scale of 0 leaves the path empty, so this also returns before the divisions by a width of
    // 0 below.
    if (outlineLength_ <= 0)
        return;
    const qreal width = pulse_.trailWidth * scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(pulseOpacity);
    // Each stroke is the outline drawn with one dash from its start to its end: a dash of the stroke's length,
    // then a gap of the whole outline, the pattern shifted so that the dash begins at the stroke's start.
    for (const auto& stroke : pulse_.strokes(phase)) {
        const qreal dash = (stroke.end - stroke.start) * outlineLength_;
        const qreal period = dash + outlineLength_;
        QPen pen(QColor(255, 255, 255, int(std::lround(255 * stroke.opacity))), width, Qt::CustomDashLine, Qt::RoundCap,
            Qt::MiterJoin);
        pen.setMiterLimit(10);
        // Qt counts dashes in pen widths, hence the divisions. The lower bound keeps a stroke of
        // no length from giving a dash of 0.
        pen.setDashPattern({ std::max(dash, 1e-3) / width, outlineLength_ / width });
        // With an outline of 300 and a stroke from 0.25 to 0.35, the dash is 30 and the period
        // 330. The offset of 330 - 75 = 255 leaves 75 until the pattern repeats, so the dash
        // begins at 75, a quarter of the way round. For a start of 0, fmod turns the full period
        // into 0.
        pen.setDashOffset(std::fmod(period - stroke.start * outlineLength_, period) / width);
        painter.strokePath(outline_, pen);
    }
    painter.restore();
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = frameRect();
    const qreal scale = outerScale_ * hover_;
    // The platform's default button: a soft rounded bezel.
    QColor bezel = palette().color(QPalette::Button);
    bezel.setAlphaF(isDown() ? 0.9f : 0.6f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bezel);
    painter.drawRoundedRect(frame, 6 * scale, 6 * scale);

    const QColor textColor = palette().color(QPalette::ButtonText);
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    const QFontMetricsF metrics(font);
    const qreal iconSide = 14 * scale;
    const qreal spacing = 8 * scale;
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal contentWidth = iconSide + spacing + textWidth;
    qreal x = frame.center().x() - contentWidth / 2;
    QPixmap icon = tintedPicture(QStringLiteral("symbols/") + symbol_ + QStringLiteral(".svg"), QSizeF(iconSide, iconSide),
        textColor, devicePixelRatioF());
    if (!icon.isNull())
        painter.drawPixmap(QPointF(x, frame.center().y() - iconSide / 2), icon);
    x += iconSide + spacing;
    painter.setFont(font);
    painter.setPen(textColor);
    painter.drawText(QRectF(x, frame.top(), textWidth + 1, frame.height()), Qt::AlignVCenter | Qt::AlignLeft, text());

    // The phase comes from the time of painting, not from counted ticks, so a late or skipped
    // frame does not slow the pulse.
    if (borderPulse_)
        paintPulse(painter, pulse_.phase(now_()));
}

void LinkButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    hoverTo(hoveredScale);
}

void LinkButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    hoverTo(1);
}

// Starts from the present factor, so turning back halfway does not jump: a pointer that leaves at
// 1.05 shrinks the link from 1.05 to 1, over the full 200 ms.
void LinkButton::hoverTo(qreal scale)
{
    hoverAnimation_->stop();
    hoverAnimation_->setStartValue(hover_);
    hoverAnimation_->setEndValue(scale);
    hoverAnimation_->start();
}

void LinkButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (borderPulse_)
        timer_.start();
}

void LinkButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    timer_.stop();
}

void LinkButton::tick()
{
    QWindow* window = this->window()->windowHandle();
    // A window that is not on screen (minimised, covered wholly) needs no frames; its expose event repaints it.
    if (!isVisible() || (window && !window->isExposed())) {
        timer_.stop();
        return;
    }
    update(pulseRect());
}

Links::Links(std::shared_ptr<TNLaunchModel> model, std::shared_ptr<QZDroplex::DroplexModel> droplex, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , droplex_(std::move(droplex))
{
    using TNZelvoExtensions::WebLink;
    links_[0] = new LinkButton(QStringLiteral("book"), QStringLiteral("Manual"), false, this);
    links_[1] = new LinkButton(QStringLiteral("storefront"), QStringLiteral("Zelvo Store"), true, this);
    links_[2] = new LinkButton(QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("Forum"), false, this);
    links_[3] = new LinkButton(QStringLiteral("video"), QStringLiteral("YouTube"), false, this);
    connect(links_[0], &QAbstractButton::clicked, this, [] { openWebLink(WebLink::manual); });
    connect(links_[1], &QAbstractButton::clicked, this, [model = std::weak_ptr<TNLaunchModel>(model_)] {
        auto launch = model.lock();
        if (launch && launch->showMarketPlace)
            launch->showMarketPlace();
    });
    connect(links_[2], &QAbstractButton::clicked, this, [] { openWebLink(WebLink::forum); });
    connect(links_[3], &QAbstractButton::clicked, this, [] { openWebLink(WebLink::youtube); });
    // Queued, so the links are placed after the hit count has been delivered, and not at all if
    // they have been destroyed meanwhile.
    hitsSub_ = droplex_->hits.sink([this](int) { QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection); });
}

// Distance of the grid's centre below the widget's middle, before scaling: 110 with no hits, 170
// after four.
qreal Links::offset() const
{
    return droplex_->hits.value() * 15 + 110;
}

qreal Links::scale() const
{
    auto* container = dynamic_cast<QZDroplex::BouncyView*>(parentWidget());
    return container ? container->scale() : 1.0;
}

void Links::resizeEvent(QResizeEvent*)
{
    place();
}

void Links::place()
{
    const qreal scale = this->scale();
    const QSize size = LinkButton::laidOutSize(scale);
    // Frames of 140 x 28 with 15 between them; the laid-out links are larger by their margins.
    const qreal stepX = (LinkButton::frameSize.width() + 15) * scale;
    const qreal stepY = (LinkButton::frameSize.height() + 15) * scale;
    const QPointF centre(width() / 2.0, height() / 2.0 + offset() * scale);
    QRegion clickable;
    // Even indexes go left and odd ones right, the first two above. At scale 1 the steps are 155
    // and 43, so in a 400 x 400 widget with no hits the grid centres on (200, 310) and the first
    // link on (122.5, 288.5).
    for (int index = 0; index < 4; ++index) {
        const qreal x = centre.x() + (index % 2 == 0 ? -stepX / 2 : stepX / 2);
        const qreal y = centre.y() + (index < 2 ? -stepY / 2 : stepY / 2);
        links_[index]->setOuterScale(scale);
        links_[index]->setGeometry(QRect(qRound(x - size.width() / 2.0), qRound(y - size.height() / 2.0), size.width(),
            size.height()));
        // The whole laid-out rectangle goes in, margins included: a mask limits painting as well
        // as clicks, and a smaller region would cut the trail and the hovered frame.
        clickable += links_[index]->geometry();
    }
    takeClicksOnlyIn(*this, clickable);
}

AppVersion::AppVersion(const QString& text, std::shared_ptr<CopiedState> copied, QWidget* parent)
    : QWidget(parent)
    , state_(std::move(copied))
    , label_(new QLabel(this))
    , copied_(new QLabel(this))
    , copiedAnimation_(new QVariantAnimation(this))
{
    QPalette faint = palette();
    faint.setColor(QPalette::WindowText, QColor(255, 255, 255, 77));
    for (QLabel* label : { label_, copied_ }) {
        label->setTextFormat(Qt::PlainText);
        label->setPalette(faint);
    }
    label_->setText(text);
    label_->setCursor(Qt::PointingHandCursor);
    label_->installEventFilter(this);
    copied_->setText(localized("copied"));
    copied_->setGraphicsEffect(new QGraphicsOpacityEffect(copied_));
    copiedAnimation_->setDuration(350);
    copiedAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(copiedAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        copiedShown_ = value.toReal();
        place();
    });
    connect(copiedAnimation_, &QVariantAnimation::finished, this, [this] { copied_->setVisible(copiedShown_ > 0); });
    copied_->hide();
    clickedSub_ = state_->clicked.sink([this](bool clicked) { showCopied(clicked); });
}

bool AppVersion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        auto* data = new QMimeData;
        data->setText(label_->text());
        clipboard->setMimeData(data);
        // The notice is not started here: showCopied() runs from the subscription to the shared
        // state's clicked value.
        state_->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AppVersion::showCopied(bool shown)
{
    const qreal target = shown ? 1 : 0;
    // Nothing to do when at rest on the target. A running animation is always restarted, because
    // its present value does not tell where it is heading.
    if (copiedAnimation_->state() != QAbstractAnimation::Running && copiedShown_ == target)
        return;
    // Must come before the animation starts, because place() counts the notice's width only while
    // it is visible.
    if (shown)
        copied_->show();
    copiedAnimation_->stop();
    copiedAnimation_->setStartValue(copiedShown_);
    copiedAnimation_->setEndValue(target);
    copiedAnimation_->start();
}

void AppVersion::resizeEvent(QResizeEvent*)
{
    place();
}

// Centres the label, together with the notice while that is visible. In a width of 300 a label of
// 80 alone starts at 110; a notice of 40 and the gap of 5 make the total 125, and the label starts
// at 87, as integer division drops the half.
void AppVersion::place()
{
    label_->adjustSize();
    copied_->adjustSize();
    const int spacing = 5;
    const int shownWidth = copied_->isVisible() ? spacing + copied_->width() : 0;
    const int total = label_->width() + shownWidth;
    const int left = (width() - total) / 2;
    const int top = height() / 2 + 10 - label_->height() / 2;
    label_->move(left, top);
    // "copied" comes in from the trailing side as it fades in.
    copied_->move(left + label_->width() + spacing + qRound((1 - copiedShown_) * 20), top);
    static_cast<QGraphicsOpacityEffect*>(copied_->graphicsEffect())->setOpacity(copiedShown_);
    takeClicksOnlyIn(*this, QRegion(label_->geometry()));
}

}
