/*
 * Works out how a property label shows its responsive and override state, where its text sits and
 * what a click on it does. The states come from the handlers; the remaining functions are plain
 * calculations on them.
 */
#include "TNZelvoInspector/LabelStates.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNTailwind/theme/Screen.h>
#include <TNZelvoIL/Context.h>

#include <algorithm>
#include <cmath>

namespace TNZelvoInspector {

// A screen with an empty class prefix gets no marker, even when hasResponsiveValue is true.
ResponsiveMarkerState responsiveState(const ResponsivePropertyHandler* handler, bool hasResponsiveValue)
{
    if (!handler || !handler->enabled || !handler->screen || handler->screen->classPrefix.value().empty())
        return ResponsiveMarkerState::none;
    return hasResponsiveValue ? ResponsiveMarkerState::own : ResponsiveMarkerState::inherited;
}

OverrideMarkerState overrideState(const GlobalOverrideHandler* handler)
{
    if (!handler || !handler->context || !handler->context->canOverrideProperty())
        return OverrideMarkerState::none;
    return handler->context->hasOverriddenProperty(handler->propertyName) ? OverrideMarkerState::overridden : OverrideMarkerState::following;
}

// The insets aren't added up: with both markers the text moves by 20, not 28.
double labelTextInset(ResponsiveMarkerState responsive, OverrideMarkerState override)
{
    if (responsive != ResponsiveMarkerState::none)
        return 20;
    if (override != OverrideMarkerState::none)
        return 8;
    return 0;
}

MarkerLook responsiveMarker(ResponsiveMarkerState state)
{
    switch (state) {
    case ResponsiveMarkerState::none:
        return { 0, 0, MarkerColor::clear, 22 };
    case ResponsiveMarkerState::inherited:
        return { 5, 2.5, MarkerColor::grey, 22 };
    case ResponsiveMarkerState::own:
        return { 8, 4, MarkerColor::accent, 22 };
    }
    return {};
}

MarkerLook overrideMarker(OverrideMarkerState state)
{
    switch (state) {
    case OverrideMarkerState::none:
        return { 0, 0, MarkerColor::clear, 8 };
    case OverrideMarkerState::following:
        return { 10, 0, MarkerColor::grey, 8 };
    case OverrideMarkerState::overridden:
        return { 12, 0, MarkerColor::accent, 8 };
    }
    return {};
}

// With an override marker, x = 10 toggles the global override; without one it falls through to the
// responsive toggle. At x = 20 it is the responsive toggle either way, and from 32 on nothing.
LabelClick labelClickZone(double x, OverrideMarkerState override)
{
    if (x < 14 && override != OverrideMarkerState::none)
        return LabelClick::toggleGlobalOverride;
    if (x < 32)
        return LabelClick::toggleResponsiveOverride;
    return LabelClick::none;
}

// In bounds 30 high, a text height of 13.2 rounds up to 14 and starts 8 below the top, if
// titleRect is at least 14 high. When the bounds leave no spare height, titleRect's vertical
// position stays.
Platform::Rect centredTextRect(const Platform::Rect& bounds, const Platform::Rect& titleRect, double textHeight, double leftInset)
{
    Platform::Rect rect = titleRect;
    const double text = std::min(std::ceil(textHeight), titleRect.size.height);
    if (bounds.size.height > text) {
        rect.origin.y = bounds.origin.y + (bounds.size.height - text) * 0.5;
        rect.size.height = text;
    }
    rect.origin.x += leftInset;
    // An inset wider than the title gives a width of 0, never a negative one.
    rect.size.width = std::max(0.0, rect.size.width - leftInset);
    return rect;
}

}
