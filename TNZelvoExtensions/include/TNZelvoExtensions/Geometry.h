#pragma once

namespace TNZelvoExtensions {

/// Which axis a measure runs along.
enum class Direction { horizontal, vertical };

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect;

/// A width and a height in points, with the fitting and filling arithmetic of image and preview layout.
struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;

    /// The factor that brings this size to `target` along `direction`: target height over this height for
    /// vertical, target width over this width for horizontal (infinite or not a number for a zero side).
    double scaledTo(const Size& target, Direction direction) const;
    /// Each side times `factor`, rounded down to a whole number.
    Size scaledBy(double factor) const;
    double midWidth() const { return width * 0.5; }
    double midHeight() const { return height * 0.5; }
    /// The rectangle at the origin with this size.
    Rect rect() const;
    /// This size grown or shrunk, keeping its proportions, until it covers `rect`; sides rounded down.
    /// An empty size (a side of 0) gives an empty size rather than a result of an infinite factor.
    Size aspectFill(const Rect& rect) const;
    /// This size shrunk, keeping its proportions, until it fits in `rect`; never enlarged; sides rounded down.
    Size aspectFit(const Rect& rect) const;
};

/// Each side times `factor`, keeping fractions.
inline Size operator*(const Size& size, double factor) { return { size.width * factor, size.height * factor }; }

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect Size::rect() const { return { {}, *this }; }

}
