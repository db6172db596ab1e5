/*
 * Keeps one animation per listed pulse and paints the running ones as white circles cut to a
 * snapshot of the view. showPulses() matches ripples_ against the list by identifier,
 * captureShape() renews the snapshot when a ripple starts or the view is resized, and paintEvent()
 * combines the two. An ended ripple stays in ripples_ until the list drops it, which is what keeps
 * a repeated list from playing it again.
 */
#include "RippleOverlay.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace TNZelvoExtensionsUI {

RippleOverlay::RippleOverlay(QWidget& view, RippleStyle style)
    : QWidget(&view)
    , view_(view)
    , style_(style)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    view.installEventFilter(this);
    follow();
}

void RippleOverlay::follow()
{
    setGeometry(view_.rect());
    raise();
    // The snapshot renders the whole view, so it is skipped while there is nothing to mask;
    // showPulses() takes one when a ripple starts.
    if (!ripples_.empty())
        captureShape();
}

bool RippleOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &view_ && event->type() == QEvent::Resize)
        follow();
    // False lets the view handle the event as usual.
    return false;
}

void RippleOverlay::showPulses(const std::vector<TNZelvoExtensions::PulseLocation>& pulses)
{
    // The identifier alone decides a match: a listed pulse whose point has changed keeps its old
    // ripple.
    auto listed = [&](const std::string& id) {
        return std::any_of(pulses.begin(), pulses.end(), [&](const auto& pulse) { return pulse.id == id; });
    };
    for (auto it = ripples_.begin(); it != ripples_.end();) {
        if (listed(it->id)) {
            ++it;
            continue;
        }
        // The list may drop an entry from inside the animation's own finished signal.
        it->animation->disconnect(this);
        it->animation->deleteLater();
        it = ripples_.erase(it);
    }
    bool started = false;
    for (const auto& pulse : pulses) {
        if (std::any_of(ripples_.begin(), ripples_.end(), [&](const Ripple& ripple) { return ripple.id == pulse.id; }))
            continue;
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(int(style_.duration.count()));
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
        // The identifier is copied because the caller's list may be gone by the time the animation
        // ends.
        connect(animation, &QVariantAnimation::finished, this, [this, id = pulse.id] {
            update();
            if (finished)
                finished(id);
        });
        ripples_.push_back({ pulse.id, QPointF(pulse.point.x, pulse.point.y), animation });
        raise();
        animation->start();
        started = true;
    }
    if (started)
        captureShape(); // the view may look different from when the last ripple started
    update();
}

void RippleOverlay::captureShape()
{
    // Rendering a hidden view first delivers its pending resize, which comes back here: the outer call's
    // picture is the one that counts.
    if (renderingView_)
        return;
    // A null shape makes paintEvent() draw nothing.
    if (size().isEmpty()) {
        shape_ = QImage();
        return;
    }
    qreal ratio = devicePixelRatioF();
    QImage shape(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    // The overlay is itself a child of the view and would be rendered with it. While the flag is
    // set its paintEvent() returns at once, so ripples never get into their own mask.
    renderingView_ = true;
    view_.render(&shape, QPoint(), QRegion(), QWidget::DrawChildren);
    renderingView_ = false;
    shape_ = std::move(shape);
}

void RippleOverlay::paintEvent(QPaintEvent*)
{
    if (renderingView_)
        return;
    bool playing = std::any_of(ripples_.begin(), ripples_.end(),
        [](const Ripple& ripple) { return ripple.animation->state() == QAbstractAnimation::Running; });
    if (!playing || shape_.isNull())
        return;

    qreal ratio = devicePixelRatioF();
    // The circles go to a layer of their own because DestinationIn clears whatever lies outside
    // the mask; used directly on the widget, it would act on the view's pixels too.
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (const auto& ripple : ripples_) {
            if (ripple.animation->state() != QAbstractAnimation::Running)
                continue; // a ripple plays once, then stays invisible until its entry leaves
            // The eased progress runs from 0 to 1. At 0.5 and scale 1 the radius is 5 and the
            // opacity 0.75; the ripple is fully opaque up to a progress of one third and gone at
            // 1.
            double progress = ripple.animation->currentValue().toDouble();
            double radius = 10 * style_.scale * progress;
            painter.setOpacity(std::min(1.0, 1.5 * (1 - progress)));
            painter.drawEllipse(ripple.point, radius, radius);
        }
        // The mask has to be applied at full opacity, not at that of the last circle.
        painter.setOpacity(1);
        // Only where the view itself paints: a rounded row keeps its corners clear.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(QPoint(), shape_);
    }
    QPainter(this).drawImage(QPoint(), layer);
}

}
