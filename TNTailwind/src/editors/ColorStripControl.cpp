/*
 * Translates horizontal positions on a strip of equal cells into brightness values and runs the
 * dragging of a thumb along it. ColorStripGeometry does the arithmetic from a size and the
 * committed shade; ColorStripDrag feeds it translations and passes the resulting shades to the
 * model. The first move of a drag opens an undo group, which release or cancel closes.
 */
#include "TNTailwind/editors/ColorStripControl.h"

#include <algorithm>
#include <cmath>

namespace TNTailwind {

using TNZelvoExtensions::Brightness;

ColorStripGeometry::ColorStripGeometry(double width, double height, Brightness committed)
    : width(width)
    , height(height)
{
    // A shade missing from allCases gets the index one past the last.
    const auto& cases = Brightness::allCases;
    index = static_cast<int>(std::find(cases.begin(), cases.end(), committed.value) - cases.begin());
}

Brightness ColorStripGeometry::shade(double x) const
{
    // The negated comparison also catches NaN, which takes the same way as zero and negative
    // positions.
    if (!(x > 0) || !isLaidOut())
        return Brightness::fifty;
    double position = std::trunc(x / cellWidth());
    // Checked while still a double, because casting an infinite or huge quotient to int is
    // undefined.
    if (!(position >= 0 && position < shadeCount))
        return Brightness::fiveHunred;
    return Brightness::brightnessFromInt(static_cast<int>(position));
}

double ColorStripGeometry::clampedOffset(double translation) const
{
    // std::clamp would hand NaN through, hence the test before it.
    if (!isLaidOut() || std::isnan(translation))
        return 0;
    return std::clamp(translation, lowerOffset(), upperOffset());
}

Platform::Rect ColorStripGeometry::thumbRect(double offset) const
{
    // With cells 20 wide and a height of 20 the thumb is 18 by 25 and starts at y = -2.5, standing
    // out equally above and below.
    double thumbWidth = std::max(0.0, width / shadeCount - 2);
    double thumbHeight = height + 5;
    return { { thumbCentre(offset) - thumbWidth / 2, height / 2 - thumbHeight / 2 }, { thumbWidth, thumbHeight } };
}

std::optional<Brightness> ColorStripGeometry::swatchAt(double x) const
{
    if (!isLaidOut() || !(x >= 0 && x < width))
        return std::nullopt;
    // The division may round up to shadeCount for an x just below width; min keeps it in the last
    // cell.
    auto position = std::min(static_cast<int>(x / cellWidth()), shadeCount - 1);
    return Brightness::brightnessFromInt(position);
}

double ColorStripGeometry::offsetOfShade(Brightness shade) const
{
    const auto& cases = Brightness::allCases;
    auto position = static_cast<int>(std::find(cases.begin(), cases.end(), shade.value) - cases.begin());
    // Negative for a shade to the left of the committed one.
    return (position - index) * cellWidth();
}

ColorStripGeometry::LabelSide ColorStripGeometry::labelSide(Brightness displayed)
{
    return displayed.rawValue() < 500 ? LabelSide::trailing : LabelSide::leading;
}

std::optional<ColorSwatch> stripSwatch(const ColorStrip& strip, Brightness shade)
{
    // A shade missing from the custom swatches falls back to the generated one.
    if (strip.useCustomSwatches.value()) {
        auto custom = strip.customSwatches.value();
        if (auto found = custom.find(shade); found != custom.end())
            return found->second;
    }
    auto generated = strip.swatches.value();
    if (auto found = generated.find(shade); found != generated.end())
        return found->second;
    return std::nullopt;
}

bool isNoColorStrip(const ColorStrip& strip)
{
    return strip.name.value() == "none";
}

double ColorStripDrag::move(const ColorStripGeometry& geometry, double translation)
{
    if (!geometry.isLaidOut())
        return 0;
    if (!dragging_) {
        dragging_ = true;
        if (undo_)
            undo_->beginUndoGroup();
    }
    double offset = geometry.clampedOffset(translation);
    // Taken from the clamped offset, not the raw translation, so the shade fits the offset
    // returned for the thumb.
    model_.dragBrightness(geometry.shade(geometry.thumbCentre(offset)));
    return offset;
}

void ColorStripDrag::release(const ColorStripGeometry& geometry, double translation)
{
    if (!geometry.isLaidOut()) {
        cancel();
        return;
    }
    double offset = geometry.clampedOffset(translation);
    // Committed before the group closes, so that it falls within the drag's undo group. A release
    // without an earlier move still commits.
    model_.endDrag(geometry.shade(geometry.thumbCentre(offset)));
    if (dragging_) {
        dragging_ = false;
        if (undo_)
            undo_->endUndoGroup();
    }
}

void ColorStripDrag::cancel()
{
    if (!dragging_)
        return;
    dragging_ = false;
    model_.brightnessDragging = std::nullopt;
    if (undo_)
        undo_->endUndoGroup();
}

}
