#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace TNZelvoExtensionsUI {

/// A pair of small arrow buttons that step a number up and down within a range (Qt has no stepper of its own).
/// The stepper keeps the value it was last given; a press computes the next value, kept in the range (a value
/// outside it steps from its nearer end), stores it and hands it to `onStep`. setValue never calls `onStep`.
class Stepper : public QWidget {
public:
    Stepper(double minimum, double maximum, double step, QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double step() const { return step_; }

    /// Runs with the new value after each press.
    std::function<void(double)> onStep;

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    /// 16 x 22.
    QSize sizeHint() const override;

private:
    void press(int direction);
    void updateButtons();

    double minimum_;
    double maximum_;
    double step_;
    double value_;
    QToolButton* up_;
    QToolButton* down_;
};

}
