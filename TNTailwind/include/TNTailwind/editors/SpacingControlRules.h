#pragma once
// The rules of the four-sided spacing control and its compact pop-up, without widgets: the number drag, the link
// box's triangles and divider lines, where each side's control stands, the pop-up's chevron, and the colours by
// appearance and link state. Interface thread only.

#include "TNTailwind/editors/ColorStripControl.h"
#include "TNTailwind/editors/SpacingModel.h"

#include <Platform/Color.h>
#include <Platform/Geometry.h>

#include <array>
#include <cstdint>
#include <optional>

namespace TNTailwind::TypographyEditor {

using Side = SpacingModel::Side;

/// A number changed by dragging: right or up raises it, by 5 (snapped to multiples of 5) or by 1 with Shift,
/// one step each time the drag has gone more than 4 points past the last step. One undo group per drag.
class NumberDrag {
public:
    static constexpr double threshold = 4;

    explicit NumberDrag(UndoGrouping* undo = nullptr)
        : undo_(undo)
    {
    }

    /// One drag event with the translation from the press; answers the value to write, or nothing when it
    /// equals `value`. The first event of a drag opens the undo group.
    std::optional<std::int64_t> change(std::int64_t value, double translationX, double translationY, bool shift);
    /// The drag's end (a click is a drag of no distance): closes the group and resets the last step.
    void end();

    bool isDragging() const { return dragging_; }
    double lastDragTranslation() const { return last_; }

private:
    UndoGrouping* undo_;
    bool dragging_ = false;
    double last_ = 0;
};

/// The multiple of 5 nearest to the value (halves away from zero).
std::int64_t snappedToFive(std::int64_t value);

/// The link box's triangle under the point (the box split along its diagonals); nothing outside the box.
std::optional<Side> linkTriangle(const Platform::Rect& box, const Platform::Point& point);
/// The two dashed segments of one axis, leaving 6 points open at the centre: {from, to} per segment.
std::array<std::array<Platform::Point, 2>, 2> linkSegments(const Platform::Rect& box, bool horizontal);
/// The offset of a side control's centre from the view's centre.
Platform::Point sideOffset(Side side, const Platform::Size& linkViewSize, const Platform::Size& settingSize);
/// Whether a side's control follows the horizontal or the vertical link.
bool isLinked(const SpacingModel& model, Side side);

/// The pop-up's chevron in a control frame: three points from the left end through the tip to the right end.
std::array<Platform::Point, 3> popupChevron(const Platform::Rect& frame);
/// The pop-up's natural width, whatever its title.
constexpr double popupWidth = 70;

enum class Appearance { light, dark };
/// A colour of the control, or the system's accent (highlight) colour, which only the view knows.
struct ControlColor {
    bool accent = false;
    Platform::Color color;
    friend bool operator==(const ControlColor&, const ControlColor&) = default;
};
/// A field's fill: the accent when linked, else mid grey (dark) or white (light).
ControlColor fieldFill(bool linked, Appearance appearance);
/// The link box: grey of brightness 0.35 (dark) or 0.95 (light).
Platform::Color linkBoxFill(Appearance appearance);
/// A number's text: white when linked, else the primary text colour (nothing: the view's own).
std::optional<Platform::Color> numberTextColor(bool linked);
/// The pop-up's title: white when dark; when light, white if linked, else black.
Platform::Color popupTitleColor(bool linked, Appearance appearance);
/// The pop-up's chevron: white when dark; when light, white if linked, else black at 60 %.
Platform::Color popupArrowColor(bool linked, Appearance appearance);

}
