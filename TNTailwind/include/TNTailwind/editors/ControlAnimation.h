#pragma once
// The short animations of the theme controls, without widgets: how long each runs and the ease-out curve they
// share. The widgets run them with Qt's animation classes on this curve; tests drive those with their own clock.

#include <chrono>

namespace TNTailwind::ControlAnimation {

/// The colour strip's shade label moving to its other end when the shown shade crosses 500.
inline constexpr std::chrono::milliseconds labelSide { 100 };
/// The strip's thumb moving to a clicked shade.
inline constexpr std::chrono::milliseconds pick { 150 };
/// The link box's lines and the linked fields' colours after a tap on one of its triangles.
inline constexpr std::chrono::milliseconds linkToggle { 200 };

// The colour palette editor's, on the same curve.
/// The pencil fading in or out while the pointer enters or leaves an editable strip title.
inline constexpr std::chrono::milliseconds titleHover { 200 };
/// A chooser cell entered: the strip's title fades out (the previous strip's back in) and the shade indicator
/// moves over.
inline constexpr std::chrono::milliseconds chooserHover { 140 };
/// A duplicated strip's row fading in, a removed one's fading out.
inline constexpr std::chrono::milliseconds paletteRow { 100 };

/// The ease-out curve: the cubic Bézier from (0, 0) to (1, 1) with control points (0, 0) and (0.58, 1), as the
/// progress at time fraction `t` (clamped to 0...1; not a number gives 1, the end).
double easeOut(double t);

}
