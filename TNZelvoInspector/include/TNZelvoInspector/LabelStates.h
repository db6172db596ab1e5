#pragma once

// What an item label shows and where its clicks go, without any widget: the states of its two markers, their
// sizes and colour roles, the text inset they take, the click zones, and the rectangle of its centred text.

#include "TNZelvoInspector/Forward.h"

#include <Platform/Geometry.h>

namespace TNZelvoInspector {

/// The circular marker: not shown (not responsive, no screen, or a screen without prefix), the value inherited
/// from a narrower screen, or the screen's own value.
enum class ResponsiveMarkerState { none, inherited, own };
/// The square marker: not shown (no handler, no context, or one that cannot override), following the global
/// value, or overridden.
enum class OverrideMarkerState { none, following, overridden };

ResponsiveMarkerState responsiveState(const ResponsivePropertyHandler* handler, bool hasResponsiveValue);
OverrideMarkerState overrideState(const GlobalOverrideHandler* handler);

/// The room left of the text: 20 with a circular marker, else 8 with a square one, else 0.
double labelTextInset(ResponsiveMarkerState responsive, OverrideMarkerState override);

enum class MarkerColor { clear, grey, accent };

struct MarkerLook {
    double side = 0;
    double cornerRadius = 0;
    MarkerColor color = MarkerColor::clear;
    /// Centre x in the label.
    double x = 0;
    double opacity = 0.8;
};

/// 0, 5 (grey) or 8 (accent) points wide at x 22.
MarkerLook responsiveMarker(ResponsiveMarkerState state);
/// 0, 10 (grey link picture) or 12 (accent unlink picture) points wide at x 8.
MarkerLook overrideMarker(OverrideMarkerState state);

enum class LabelClick { toggleGlobalOverride, toggleResponsiveOverride, none };

/// A click at x: left of 14 on a shown square marker switches the override; otherwise left of 32 it switches
/// the per-screen value; further right nothing. A square that is not shown takes no click, so no switch is
/// sent for an instance that cannot override.
LabelClick labelClickZone(double x, OverrideMarkerState override);

/// The text rectangle of a label: `titleRect` centred vertically in `bounds` when the text (`textHeight`, at
/// most the title rectangle's height) is lower than the bounds, then moved right by `leftInset` and narrowed by
/// it, never below width 0.
Platform::Rect centredTextRect(const Platform::Rect& bounds, const Platform::Rect& titleRect, double textHeight, double leftInset);

}
