/*
 * Supplies the arithmetic and colours of a spacing control: dragging a number, hit-testing and
 * drawing the link box, and placing the settings around it. NumberDrag alone keeps state, from the
 * first change() to end(), which closes the undo group; the other functions depend on their
 * arguments only. Coordinates grow downwards, so the top side has the smaller y.
 */
#include "TNTailwind/editors/SpacingControlRules.h"

#include <cmath>

namespace TNTailwind::TypographyEditor {

std::int64_t snappedToFive(std::int64_t value)
{
    // Rounds to the nearest multiple of five, alike for both signs: 7 gives 5, 8 gives 10 and -8
    // gives -10.
    return static_cast<std::int64_t>(std::round(static_cast<double>(value) / 5.0)) * 5;
}

std::optional<std::int64_t> NumberDrag::change(std::int64_t value, double translationX, double translationY, bool shift)
{
    if (!dragging_) {
        dragging_ = true;
        if (undo_)
            undo_->beginUndoGroup();
    }
    // Moving right or up raises the number, left or down lowers it: a translation of (20, -10)
    // gives b = 15.
    double b = (translationX - translationY) * 0.5;
    // Measured from the last step taken, not from the last call, so slow movements add up until
    // they pass the threshold. One call makes at most one step, however far the pointer went.
    double delta = b - last_;
    std::int64_t step = shift ? 1 : 5;
    std::int64_t result = value;
    if (delta > threshold) {
        result += step;
        last_ = b;
    } else if (delta < -threshold) {
        result -= step;
        last_ = b;
    }
    // Snapping happens even when no step was taken: without shift a value of 7 turns into 5 at
    // once, and a step up from 7 gives 12, snapped to 10.
    if (!shift)
        result = snappedToFive(result);
    if (result == value)
        return std::nullopt;
    return result;
}

void NumberDrag::end()
{
    // The next drag counts its translation from zero again, so last_ must not carry over. The undo
    // group is closed only if change() opened one.
    last_ = 0;
    if (dragging_) {
        dragging_ = false;
        if (undo_)
            undo_->endUndoGroup();
    }
}

namespace {

double cross(const Platform::Point& o, const Platform::Point& a, const Platform::Point& b)
{
    // The sign tells on which side of the line from o to a the point b lies; zero means on the
    // line.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool inTriangle(const Platform::Point& p, const Platform::Point& a, const Platform::Point& b, const Platform::Point& c)
{
    double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    // A point inside has the same side at the three edges, whichever way round the corners are
    // given. Zeros do not count against it, so the edges belong to the triangle.
    return !(negative && positive);
}

}

std::optional<Side> linkTriangle(const Platform::Rect& box, const Platform::Point& p)
{
    double minX = box.origin.x, minY = box.origin.y;
    double maxX = minX + box.size.width, maxY = minY + box.size.height;
    // Points on the border count as inside, while NaN coordinates fail the comparisons and give no
    // side.
    if (!(p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY))
        return std::nullopt;
    // The diagonals cut the box into four triangles that meet here. Their shared edges go to the
    // one tested first, so the centre itself yields bottom.
    Platform::Point mid { (minX + maxX) / 2, (minY + maxY) / 2 };
    // The later triangle is in front, as the topmost of stacked shapes takes the click.
    if (inTriangle(p, { minX, maxY }, { maxX, maxY }, mid))
        return Side::bottom;
    if (inTriangle(p, { minX, minY }, mid, { maxX, minY }))
        return Side::top;
    if (inTriangle(p, { maxX, minY }, mid, { maxX, maxY }))
        return Side::right;
    return Side::left;
}

std::array<std::array<Platform::Point, 2>, 2> linkSegments(const Platform::Rect& box, bool horizontal)
{
    double minX = box.origin.x, minY = box.origin.y;
    double maxX = minX + box.size.width, maxY = minY + box.size.height;
    double midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
    // Leaves a gap of 3 on either side of the centre. In a box 100 wide starting at 0 the lines
    // run from 53 to 100 and from 47 to 0.
    if (horizontal)
        return { { { { { midX + 3, midY }, { maxX, midY } } }, { { { midX - 3, midY }, { minX, midY } } } } };
    return { { { { { midX, midY + 3 }, { midX, maxY } } }, { { { midX, midY - 3 }, { midX, minY } } } } };
}

Platform::Point sideOffset(Side side, const Platform::Size& link, const Platform::Size& setting)
{
    // Half of both sizes puts the two edge to edge: a link 40 wide and a setting 60 wide have
    // their centres 50 apart.
    double dx = link.width / 2 + setting.width / 2;
    double dy = link.height / 2 + setting.height / 2;
    switch (side) {
    case Side::left:
        return { -dx, 0 };
    case Side::right:
        return { dx, 0 };
    case Side::top:
        return { 0, -dy };
    case Side::bottom:
        return { 0, dy };
    }
    return {};
}

bool isLinked(const SpacingModel& model, Side side)
{
    return side == Side::left || side == Side::right ? model.linkHorizontal.value() : model.linkVertical.value();
}

std::array<Platform::Point, 3> popupChevron(const Platform::Rect& frame)
{
    // The arrow points down, 6 wide and 3 high, with 10 left free to its right. A frame of 100 by
    // 20 at the origin gives (84, 7.5), (87, 10.5) and (90, 7.5).
    double x = frame.origin.x + frame.size.width - 16;
    double y = frame.origin.y + frame.size.height / 2 - 2.5;
    return { { { x, y }, { x + 3, y + 3 }, { x + 6, y } } };
}

ControlColor fieldFill(bool linked, Appearance appearance)
{
    // A linked field sets the flag and leaves the colour at its default, whatever the appearance.
    if (linked)
        return { true, {} };
    return { false, appearance == Appearance::dark ? Platform::Color { 0.5, 0.5, 0.5, 1 } : Platform::Color { 1, 1, 1, 1 } };
}

Platform::Color linkBoxFill(Appearance appearance)
{
    double level = appearance == Appearance::dark ? 0.35 : 0.95;
    return { level, level, level, 1 };
}

std::optional<Platform::Color> numberTextColor(bool linked)
{
    if (linked)
        return Platform::Color { 1, 1, 1, 1 };
    return std::nullopt;
}

Platform::Color popupTitleColor(bool linked, Appearance appearance)
{
    if (appearance == Appearance::dark || linked)
        return { 1, 1, 1, 1 };
    return { 0, 0, 0, 1 };
}

Platform::Color popupArrowColor(bool linked, Appearance appearance)
{
    if (appearance == Appearance::dark || linked)
        return { 1, 1, 1, 1 };
    return { 0, 0, 0, 0.6 };
}

}
