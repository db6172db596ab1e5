#pragma once
// The rules of the theme colour control's shade strip, without widgets: where the thumb stands for a drag
// offset, which shade a position means, which swatch a point hits, where the shade label sits, and the
// press/move/release machine that writes the control's model and opens one undo group per drag. The widget
// feeds pointer positions in its own coordinates and paints what these answer. Interface thread only.

#include "TNTailwind/editors/InspectorColorModel.h"

#include <Platform/Geometry.h>

#include <optional>

namespace TNTailwind {

/// Begins and ends one undo group on the host's undo stack; what others register in between is one step.
class UndoGrouping {
public:
    virtual ~UndoGrouping() = default;
    virtual void beginUndoGroup() = 0;
    virtual void endUndoGroup() = 0;
};

/// The strip area of width W and height H showing the committed shade at position i (50 is 0 ... 950 is 10).
struct ColorStripGeometry {
    using Brightness = TNZelvoExtensions::Brightness;
    static constexpr int shadeCount = 11;

    double width = 0;
    double height = 0;
    int index = 5;

    ColorStripGeometry(double width, double height, Brightness committed);

    /// A strip not laid out yet (W = 0) has no cells: it shows no thumb and takes no drag.
    bool isLaidOut() const { return width > 0 && height >= 0; }
    /// s = W / 11.
    double cellWidth() const { return width / shadeCount; }
    /// c(d) = (i + 0.5) s + d.
    double thumbCentre(double offset) const { return (index + 0.5) * cellWidth() + offset; }
    /// The shade at x: x / s cut toward zero as a position (outside 0...10: 500); 50 for x <= 0.
    Brightness shade(double x) const;
    /// The drag offsets that keep the thumb's centre within s / 2 ... W - s / 2.
    double lowerOffset() const { return -(index * cellWidth()); }
    double upperOffset() const { return width - cellWidth() - index * cellWidth(); }
    double clampedOffset(double translation) const;
    /// W / 11 - 2 wide (never negative), H + 5 high, centred at (c(d), H / 2).
    Platform::Rect thumbRect(double offset) const;
    /// The swatch cell under x, for clicks; nothing outside 0 <= x < W.
    std::optional<Brightness> swatchAt(double x) const;
    /// The offset that puts the thumb's centre on `shade`'s cell: where a thumb moving to the committed shade
    /// after a click starts from (it then runs to 0).
    double offsetOfShade(Brightness shade) const;

    enum class LabelSide { leading, trailing };
    /// Light shades (50 ... 400) put the label at the trailing end, dark ones (500 ... 950) at the leading end.
    static LabelSide labelSide(Brightness displayed);
};

/// The swatch the strip shows for a shade: the custom one in custom mode when present, else the generated one.
std::optional<ColorSwatch> stripSwatch(const ColorStrip& strip, TNZelvoExtensions::Brightness shade);
/// The no-colour state: the strip's name is exactly "none".
bool isNoColorStrip(const ColorStrip& strip);

/// A thumb drag on the strip. Each step applies at once: `brightnessDragging` and a changing report; the release
/// commits the final shade. The first step of a drag opens an undo group on the host's stack (if given), the
/// release closes it.
class ColorStripDrag {
public:
    using Brightness = TNZelvoExtensions::Brightness;

    ColorStripDrag(InspectorColorModel& model, UndoGrouping* undo)
        : model_(model)
        , undo_(undo)
    {
    }

    /// One movement; `translation` is the horizontal distance from the press. Returns the clamped offset the
    /// thumb is drawn at. Does nothing (offset 0) for a strip that is not laid out.
    double move(const ColorStripGeometry& geometry, double translation);
    /// The drag's end at `translation`: commits the shade there.
    void release(const ColorStripGeometry& geometry, double translation);
    /// Ends an open drag without committing (the widget went away or lost the pointer).
    void cancel();

    bool isDragging() const { return dragging_; }

private:
    InspectorColorModel& model_;
    UndoGrouping* undo_;
    bool dragging_ = false;
};

}
