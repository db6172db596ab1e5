/*
 * Steps a number within a range by a pair of arrow buttons. press() works out the new value,
 * updates the buttons and then calls onStep; setValue() stores what it is given, out of range or
 * NaN included, and does not call onStep.
 */
#include "TNZelvoExtensionsUI/Stepper.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace TNZelvoExtensionsUI {

Stepper::Stepper(double minimum, double maximum, double step, QWidget* parent)
    : QWidget(parent)
    , minimum_(minimum)
    , maximum_(std::max(minimum, maximum))
    , step_(step)
    , value_(minimum)
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto [button, arrow] : { std::pair { up_, Qt::UpArrow }, std::pair { down_, Qt::DownArrow } }) {
        button->setArrowType(arrow);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, [this] { press(1); });
    connect(down_, &QToolButton::clicked, this, [this] { press(-1); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateButtons();
}

QSize Stepper::sizeHint() const { return { 16, 22 }; }

void Stepper::setValue(double value)
{
    value_ = value;
    updateButtons();
}

void Stepper::press(int direction)
{
    // The old value is clamped before the step. With a range of 0 to 10 and step 3, pressing down
    // from 15 gives 7, and pressing up from 9 stops at 10. NaN starts from the minimum.
    double start = std::isnan(value_) ? minimum_ : std::clamp(value_, minimum_, maximum_);
    double next = std::clamp(start + direction * step_, minimum_, maximum_);
    value_ = next;
    updateButtons();
    if (onStep)
        onStep(next);
}

void Stepper::updateButtons()
{
    // NaN compares false with everything, so without the explicit test both buttons would be
    // disabled.
    up_->setEnabled(std::isnan(value_) || value_ < maximum_);
    down_->setEnabled(std::isnan(value_) || value_ > minimum_);
}

}
