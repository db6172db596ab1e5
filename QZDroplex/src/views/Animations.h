#pragma once

#include <QEasingCurve>

namespace QZDroplex {

/// The one spring of the title and the bouncing containers: mass 0.5, stiffness 5, damping 5, starting at
/// velocity 4 (in lengths of the change per second). Overdamped, so it never overshoots; it settles (within a
/// thousandth of the change) after `springDurationMs`.
namespace Spring {
inline constexpr double mass = 0.5;
inline constexpr double stiffness = 5;
inline constexpr double damping = 5;
inline constexpr double initialVelocity = 4;
inline constexpr int durationMs = 5600;
/// The spring's progress from 0 to 1 after `seconds`.
double progress(double seconds);
/// The spring as an easing curve over `durationMs`.
QEasingCurve easingCurve();
}

/// The default animation of state changes (a game starting, the drop of a piece, leaving a game).
namespace DefaultAnimation {
inline constexpr int durationMs = 350;
inline QEasingCurve easingCurve() { return QEasingCurve(QEasingCurve::InOutQuad); }
}

}
