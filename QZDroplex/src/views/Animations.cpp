#include "views/Animations.h"

#include <cmath>

namespace QZDroplex::Spring {

double progress(double seconds)
{
    // x'' = -(k/m)(x - 1) - (c/m) x', x(0) = 0, x'(0) = v. Overdamped: two real roots.
    static const double halfRate = damping / (2 * mass);
    static const double spread = std::sqrt(halfRate * halfRate - stiffness / mass);
    static const double r1 = -halfRate + spread;
    static const double r2 = -halfRate - spread;
    // Displacement y = x - 1: y(0) = -1, y'(0) = v.
    static const double b = (initialVelocity + r1) / (r2 - r1);
    static const double a = -1 - b;
    if (seconds <= 0)
        return 0;
    return 1 + a * std::exp(r1 * seconds) + b * std::exp(r2 * seconds);
}

QEasingCurve easingCurve()
{
    QEasingCurve curve(QEasingCurve::Custom);
    curve.setCustomType([](qreal value) -> qreal {
        if (value >= 1)
            return 1;
        return progress(value * durationMs / 1000.0);
    });
    return curve;
}

}
