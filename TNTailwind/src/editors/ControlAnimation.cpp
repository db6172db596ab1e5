#include "TNTailwind/editors/ControlAnimation.h"

#include <cmath>

namespace TNTailwind::ControlAnimation {

namespace {

constexpr double x2 = 0.58;

// The curve's coordinates at parameter u, with P0 = P1 = (0, 0), P2 = (0.58, 1), P3 = (1, 1).
double curveX(double u) { return 3 * (1 - u) * u * u * x2 + u * u * u; }
double curveY(double u) { return 3 * (1 - u) * u * u + u * u * u; }

}

double easeOut(double t)
{
    if (!(t < 1))
        return 1;
    if (!(t > 0))
        return 0;
    // x(u) rises monotonically on 0...1: bisection finds u for t to well below a pixel's worth.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 40; ++i) {
        double mid = (low + high) / 2;
        (curveX(mid) < t ? low : high) = mid;
    }
    return curveY((low + high) / 2);
}

}
