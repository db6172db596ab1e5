/*
 * Holds a colour strip with its chosen brightness and reports shade edits through valueChanged.
 * During a drag the shade sits in brightnessDragging while brightness keeps the committed one;
 * ending the drag or picking a shade stores it and clears the other.
 */
#include "TNTailwind/editors/InspectorColorModel.h"

namespace TNTailwind {

InspectorColorModel::InspectorColorModel(std::shared_ptr<ColorStrip> strip, Brightness shade)
{
    if (strip)
        colorStrip = std::move(strip);
    brightness = shade;
}

void InspectorColorModel::pickBrightness(Brightness shade)
{
    brightness = shade;
    // Cleared ahead of the callback, so a listener reading the model finds the committed state.
    brightnessDragging = std::nullopt;
    if (valueChanged)
        valueChanged(shade, EditPhase::committed);
}

void InspectorColorModel::dragBrightness(Brightness shade)
{
    brightnessDragging = shade;
    if (valueChanged)
        valueChanged(shade, EditPhase::changing);
}

void InspectorColorModel::endDrag(Brightness shade)
{
    brightness = shade;
    brightnessDragging = std::nullopt;
    if (valueChanged)
        valueChanged(shade, EditPhase::committed);
}

void InspectorColorModel::chooseColorStrip(std::shared_ptr<ColorStrip> strip)
{
    // A null strip is replaced by ColorStrip::none().
    colorStrip = strip ? std::move(strip) : ColorStrip::none();
}

void InspectorColorModel::toggleColorPicker()
{
    // Copied first: the callback may install a new one while it runs.
    auto action = popoverVisible.value() ? closeColorPicker : showColorPicker;
    if (action)
        action();
}

}
