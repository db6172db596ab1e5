#pragma once
// One animated number of a control (a position or a colour mix), run by a Qt animation on the controls' ease-out
// curve. Every change of the number calls `changed` (which repaints). The harness's animation clock drives it in
// tests.

#include <QObject>

#include <chrono>
#include <functional>

class QColor;
class QVariantAnimation;

namespace TNTailwindUI {

class Transition final : public QObject {
public:
    Transition(QObject& owner, std::chrono::milliseconds duration, std::function<void()> changed, double value = 0);

    double value() const { return value_; }
    /// Where the number is heading (its value when at rest).
    double target() const { return target_; }
    bool isRunning() const;

    /// Runs from the current value to `target`; a run already heading there goes on undisturbed.
    void animateTo(double target);
    /// Stops any run and stands at `target` at once.
    void jumpTo(double target);

private:
    std::function<void()> changed_;
    QVariantAnimation* animation_;
    double value_;
    double target_;
};

/// `from` mixed with `to` by `progress` (0 gives `from`), channel by channel, alpha included.
QColor mixed(const QColor& from, const QColor& to, double progress);

}
