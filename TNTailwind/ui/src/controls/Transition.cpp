/*
 * Holds one number and moves it to a target, either over time on an eased curve or at once. Each
 * step of the Qt animation stores the new value before it calls changed_, so the callback reads
 * the current number. mixed() turns such a number into a colour between two ends.
 */
#include "Transition.h"

#include <TNTailwind/editors/ControlAnimation.h>

#include <QColor>
#include <QEasingCurve>
#include <QVariantAnimation>

#include <algorithm>

namespace TNTailwindUI {

namespace {

qreal easeOut(qreal progress) { return TNTailwind::ControlAnimation::easeOut(progress); }

}

Transition::Transition(QObject& owner, std::chrono::milliseconds duration, std::function<void()> changed, double value)
    : QObject(&owner)
    , changed_(std::move(changed))
    , animation_(new QVariantAnimation(this))
    , value_(value)
    , target_(value)
{
    animation_->setDuration(int(duration.count()));
    QEasingCurve curve;
    curve.setCustomType(&easeOut);
    animation_->setEasingCurve(curve);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        value_ = value.toDouble();
        changed_();
    });
}

bool Transition::isRunning() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void Transition::animateTo(double target)
{
    // Nothing to do if a run already heads there or the number already rests there. Otherwise the
    // new run starts from the present value: reversing at 0.4 on the way to 1 goes from 0.4 to 0,
    // without a jump.
    if (target == target_ && (isRunning() || value_ == target))
        return;
    animation_->stop();
    target_ = target;
    if (value_ == target)
        return;
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->start();
}

void Transition::jumpTo(double target)
{
    animation_->stop();
    target_ = target;
    if (value_ != target) {
        value_ = target;
        changed_();
    }
}

// Going from 0.2 to 0.6 at progress 0.25, a channel becomes 0.2 + 0.4 * 0.25 = 0.3. The negated
// test below also sends NaN to `from`.
QColor mixed(const QColor& from, const QColor& to, double progress)
{
    // The ends exactly, whatever the rounding in between.
    if (!(progress > 0))
        return from;
    if (progress >= 1)
        return to;
    double p = progress;
    auto mix = [p](float a, float b) { return float(a + (b - a) * p); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

}
