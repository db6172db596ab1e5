/*
 * Checks the rules behind the colour strip, the colour chooser, the number drag and the spacing
 * control through plain values. A strip geometry turns a drag translation into a clamped offset, a
 * thumb centre and a shade; the strip drag builds on that geometry, while the number drag takes
 * raw translations. Both drags bracket their change in an undo group, which a counting stub
 * records. The chooser and the swatch lookup work on theme objects, so their tests create a
 * ThemeEnvironment first. Tables of rows carry many of the cases, and a failure prints the row's
 * input or description.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/ColorStripControl.h>
#include <TNTailwind/editors/ControlAnimation.h>
#include <TNTailwind/editors/SpacingControlRules.h>
#include <TNTailwind/editors/ThemeColorChooserModel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TNTailwind;
using namespace TNTailwind::TypographyEditor;
using TNTailwind::testing::ThemeEnvironment;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::EditPhase;

namespace {

// Separate counters for the two calls show a group that was opened and left open, which a single
// balance could hide. The drags are given its address, so the tests declare it before the drag and
// it outlives it.
struct CountingUndo final : UndoGrouping {
    int begins = 0, ends = 0;
    void beginUndoGroup() override { ++begins; }
    void endUndoGroup() override { ++ends; }
};

}

TEST(ColorStripGeometry, ThumbAndShadeForDragOffsets)
{
    // W = 110 (s = 10), shade 500 (i = 5): lo -50, hi 50.
    ColorStripGeometry g(110, 20, Brightness::fiveHunred);
    EXPECT_EQ(g.lowerOffset(), -50);
    EXPECT_EQ(g.upperOffset(), 50);
    struct Row {
        double translation, centre;
        Brightness shade;
    };
    // A translation of 23 puts the centre at 55 + 23 = 78, inside the cell from 70 to 80, which is
    // 700. 80 is cut to 50 and ends at 105, the centre of 950; -200 and -55 both stop at -50, so
    // the thumb keeps to the centres of the outer cells at most.
    const Row rows[] = { { 0, 55, Brightness::fiveHunred }, { 23, 78, Brightness::sevenHunred }, { 80, 105, Brightness::nineHunredFifty },
        { -200, 5, Brightness::fifty }, { -55, 5, Brightness::fifty } };
    for (const auto& row : rows) {
        double offset = g.clampedOffset(row.translation);
        EXPECT_EQ(g.thumbCentre(offset), row.centre) << row.translation;
        EXPECT_EQ(g.shade(g.thumbCentre(offset)), row.shade) << row.translation;
    }
    // The thumb is centred on 55 and 8 wide in a cell of 10. It is 25 high on a strip of 20, so it
    // stands out by 2.5 at the top and the bottom, hence the negative y.
    EXPECT_EQ(g.thumbRect(0), (Platform::Rect { { 51, -2.5 }, { 8, 25 } }));
    EXPECT_EQ(g.shade(0), Brightness::fifty);
    EXPECT_EQ(g.shade(-3), Brightness::fifty);
    EXPECT_EQ(g.shade(200), Brightness::fiveHunred); // position 20: off the scale
    // Hit testing includes the left edge and excludes the right: 109.9 falls in cell 10, the last,
    // while 110 would be cell 11 and gives nothing. shade() above still returns a shade for
    // positions outside the strip, so the two calls are not interchangeable.
    EXPECT_EQ(g.swatchAt(0), Brightness::fifty);
    EXPECT_EQ(g.swatchAt(109.9), Brightness::nineHunredFifty);
    EXPECT_FALSE(g.swatchAt(110));
    EXPECT_FALSE(g.swatchAt(-1));
    EXPECT_EQ(ColorStripGeometry::labelSide(Brightness::fourHunred), ColorStripGeometry::LabelSide::trailing);
    EXPECT_EQ(ColorStripGeometry::labelSide(Brightness::fiveHunred), ColorStripGeometry::LabelSide::leading);

    // A click moves the thumb from the old shade's cell: 500 to 700 starts 20 to the left of 700's centre.
    ColorStripGeometry picked(110, 20, Brightness::sevenHunred);
    // With 700 as the origin, whose centre is 75, shade 500 lies (5 - 7) * 10 = -20 away. That
    // offset maps back to 55, where the thumb stood before the click, so a move towards offset 0
    // starts without a jump.
    EXPECT_EQ(picked.offsetOfShade(Brightness::fiveHunred), -20);
    EXPECT_EQ(picked.thumbCentre(picked.offsetOfShade(Brightness::fiveHunred)), 55);
    EXPECT_EQ(picked.offsetOfShade(Brightness::sevenHunred), 0);

    ColorStripGeometry narrow(11, 20, Brightness::fifty);
    EXPECT_EQ(narrow.thumbRect(0).size.width, 0); // never negative
    // A zero width leaves no cell size to divide by. Offsets then collapse to 0 and hits give
    // nothing.
    ColorStripGeometry unlaid(0, 0, Brightness::fiveHunred);
    EXPECT_FALSE(unlaid.isLaidOut());
    EXPECT_EQ(unlaid.clampedOffset(30), 0);
    EXPECT_FALSE(unlaid.swatchAt(0));
}

TEST(ControlAnimation, EaseOutStartsFastAndEndsAtRest)
{
    struct Row {
        double t, progress;
    };
    // The cubic Bézier (0, 0) (0, 0) (0.58, 1) (1, 1), solved for x = t.
    const Row rows[] = { { 0, 0 }, { -1, 0 }, { 0.1, 0.1606 }, { 0.25, 0.3781 }, { 0.5, 0.6846 }, { 0.75, 0.9065 }, { 1, 1 }, { 7, 1 },
        { std::numeric_limits<double>::quiet_NaN(), 1 } };
    for (const auto& row : rows)
        EXPECT_NEAR(ControlAnimation::easeOut(row.t), row.progress, 5e-4) << row.t;
    double previous = 0;
    // Strictly greater at each of the 100 steps: a flat stretch would fail as well as a step back.
    // The loop starts at 1 because the progress at 0 is 0, the initial value of previous.
    for (int i = 1; i <= 100; ++i) {
        double progress = ControlAnimation::easeOut(i / 100.0);
        EXPECT_GT(progress, previous) << i;
        previous = progress;
    }
    EXPECT_LT(ControlAnimation::labelSide, ControlAnimation::pick);
    EXPECT_LT(ControlAnimation::pick, ControlAnimation::linkToggle);
}

TEST(ColorStripDrag, StepsReportChangingTheEndCommitsOneUndoGroup)
{
    InspectorColorModel model;
    std::vector<std::pair<int, EditPhase>> reports;
    // Records value and phase together and in order, so the comparison at the end catches a
    // missing, repeated or misplaced report as well as a wrong shade.
    model.valueChanged = [&](Brightness b, EditPhase phase) { reports.push_back({ b.rawValue(), phase }); };
    CountingUndo undo;
    ColorStripDrag drag(model, &undo);
    ColorStripGeometry g(110, 20, model.brightness.value());

    // Each move returns the clamped offset: 12 gives centre 67 and shade 600, 23 gives 78 and 700,
    // and 80 comes back as 50 on 950. The running shade goes to brightnessDragging, while
    // brightness keeps 500 until the release.
    EXPECT_EQ(drag.move(g, 12), 12);
    EXPECT_EQ(model.brightnessDragging.value(), Brightness::sixHunred);
    EXPECT_EQ(drag.move(g, 23), 23);
    EXPECT_EQ(drag.move(g, 80), 50);
    EXPECT_EQ(model.brightness.value(), Brightness::fiveHunred);
    // The release commits the shade at its own translation, 700, and not the 950 of the last move.
    // It also clears the dragging value, so readers fall back to the committed one.
    drag.release(g, 23);
    EXPECT_FALSE(model.brightnessDragging.value());
    EXPECT_EQ(model.brightness.value(), Brightness::sevenHunred);
    EXPECT_FALSE(drag.isDragging());
    EXPECT_EQ(undo.begins, 1);
    EXPECT_EQ(undo.ends, 1);
    const std::vector<std::pair<int, EditPhase>> expected { { 600, EditPhase::changing }, { 700, EditPhase::changing },
        { 950, EditPhase::changing }, { 700, EditPhase::committed } };
    EXPECT_EQ(reports, expected);

    // A drag back to where it started commits the same shade again.
    reports.clear();
    // Offsets count from the shade the geometry was built with, so the second drag needs a new
    // geometry on 700. Offset 3 gives centre 78, still in the cell of 700.
    ColorStripGeometry at700(110, 20, model.brightness.value());
    drag.move(at700, 3);
    drag.release(at700, 0);
    EXPECT_EQ(reports.back(), (std::pair { 700, EditPhase::committed }));

    // Not laid out: no drag, no group.
    ColorStripGeometry unlaid(0, 0, Brightness::fiveHunred);
    reports.clear();
    EXPECT_EQ(drag.move(unlaid, 40), 0);
    drag.release(unlaid, 40);
    EXPECT_TRUE(reports.empty());
    // The count of 2 covers the two real drags; the moves on the empty strip added none.
    EXPECT_EQ(undo.begins, 2);
}

TEST(ColorStripSwatches, CustomModeFallsBackToGeneratedShades)
{
    ThemeEnvironment environment;
    auto strip = std::make_shared<ColorStrip>("Brand", "#336699");
    // Taken as a copy before custom mode is switched on, so it still holds the generated shade for
    // the comparison below.
    auto generated600 = strip->swatches.value().at(Brightness::sixHunred);
    strip->customSwatches = { { Brightness::fiveHunred, ColorSwatch { "#010203", Platform::Color { 0.1, 0.2, 0.3, 1 } } } };
    strip->useCustomSwatches = true;
    // Assigned again after the switch, so the lookups see exactly this one-entry list. It has no
    // 600, which forces the fallback to the generated shade.
    strip->customSwatches = { { Brightness::fiveHunred, ColorSwatch { "#010203", Platform::Color { 0.1, 0.2, 0.3, 1 } } } };
    EXPECT_EQ(stripSwatch(*strip, Brightness::fiveHunred)->hex, "#010203");
    EXPECT_EQ(stripSwatch(*strip, Brightness::sixHunred)->hex, generated600.hex);
    EXPECT_TRUE(isNoColorStrip(*ColorStrip::none()));
    EXPECT_FALSE(isNoColorStrip(*strip));
}

TEST(ThemeColorChooserModel, ListsFiltersMovesAndPicks)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    auto brand = std::make_shared<ColorStrip>("Brand", "#336699");
    auto accent = std::make_shared<ColorStrip>("accent", "#AA3366");
    auto red = std::make_shared<ColorStrip>("red", "#FF0000");
    theme->colorStrips = { brand, accent };
    theme->baseColorStrips = { red };

    ThemeColorChooserModel chooser;
    std::vector<std::string> picked;
    chooser.chooseColor = [&](const std::shared_ptr<ColorStrip>& s) { picked.push_back(s->name.value()); };
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& s : chooser.items())
            out.push_back(s->name.value());
        return out;
    };
    // With no theme set the list still holds the "none" entry. With a theme the order is "none",
    // the custom strips, then the base strips, each in the theme's own order.
    chooser.reloadItems();
    EXPECT_EQ(names(), (std::vector<std::string> { "none" }));

    chooser.theme = theme;
    chooser.reloadItems();
    EXPECT_EQ(names(), (std::vector<std::string> { "none", "Brand", "accent", "red" }));
    EXPECT_EQ(chooser.selectedIndex(), 0u);

    struct Row {
        std::optional<std::string> filter;
        std::vector<std::string> names;
    };
    // The filter ignores case, so "RE" finds "red", and it applies to the "none" entry too, which
    // "no" matches and "RE" drops. An empty filter and an absent one both show the full list.
    const Row rows[] = { { "RE", { "red" } }, { "no", { "none" } }, { "", { "none", "Brand", "accent", "red" } },
        { std::nullopt, { "none", "Brand", "accent", "red" } }, { "zzz", {} } };
    for (const auto& row : rows) {
        chooser.setFilter(row.filter);
        EXPECT_EQ(names(), row.names) << row.filter.value_or("(none)");
    }
    EXPECT_TRUE(chooser.isEmpty());
    // With no rows left there is nothing to pick, and chooseColor must not be called.
    chooser.pick();
    EXPECT_TRUE(picked.empty());

    chooser.setFilter(std::nullopt);
    chooser.selectPrevious();
    EXPECT_EQ(chooser.selectedIndex(), 0u);
    // Two steps down and one up end on index 1, so the first pick is "Brand".
    chooser.selectNext();
    chooser.selectNext();
    chooser.selectPrevious();
    chooser.pick();
    chooser.rowHovered(3);
    chooser.pick();
    // Index 9 is beyond the four rows and is ignored, so the selection stays on 3. Moving down
    // stops at the last row in the same way and does not wrap to the top.
    chooser.rowHovered(9);
    EXPECT_EQ(chooser.selectedIndex(), 3u);
    for (int i = 0; i < 5; ++i)
        chooser.selectNext();
    EXPECT_EQ(chooser.selectedIndex(), 3u);
    EXPECT_EQ(picked, (std::vector<std::string> { "Brand", "red" }));

    // A custom strip of a standard name hides the base one.
    theme->colorStrips = { brand, accent, std::make_shared<ColorStrip>("red", "#EE0000") };
    chooser.reloadItems();
    EXPECT_EQ(chooser.items().size(), 4u);
    // Both strips are called "red", so the test compares the pointers to tell that the custom one
    // took the place of the base one.
    EXPECT_NE(chooser.items()[3], red);
}

TEST(NumberDrag, StepsSnapsAndGroups)
{
    // x and y are the translation since the start of the drag, not since the previous event, and a
    // negative y is upwards.
    struct Event {
        double x, y;
        bool shift;
    };
    struct Row {
        const char* description;
        std::int64_t start;
        std::vector<Event> events;
        std::vector<std::int64_t> values; // the value after each event
    };
    // The rows agree with a travel of (x - y) / 2 that must exceed 4 since the last step. 9 to the
    // right gives 4.5 and steps, 8 gives 4 and does not, and 5 right with 5 up gives 5. One event
    // makes one step at most: from 10 up to 10 down the travel changes by 10, yet the value drops
    // by 5 once.
    const std::vector<Row> rows {
        { "right from 10: 15 at the third event, 20 at the last", 10, { { 2, 0, false }, { 6, 0, false }, { 9, 0, false }, { 10, 0, false }, { 20, 0, false } },
            { 10, 10, 15, 15, 20 } },
        { "a click snaps 7 to 5", 7, { { 0, 0, false } }, { 5 } },
        { "a click snaps 8 to 10", 8, { { 0, 0, false } }, { 10 } },
        { "a first step from 7 gives 12, snapped to 10", 7, { { 10, 0, false } }, { 10 } },
        { "up raises, down lowers", 0, { { 0, -10, false }, { 0, 10, false } }, { 5, 0 } },
        { "a diagonal up and right moves twice as fast", 0, { { 5, -5, false } }, { 5 } },
        { "the same distance right alone does not step yet", 0, { { 5, 0, false } }, { 0 } },
        { "exactly 4 does nothing", 0, { { 8, 0, false } }, { 0 } },
        { "Shift steps by 1 unsnapped", 7, { { 10, 0, true }, { 20, 0, true } }, { 8, 9 } },
        { "releasing Shift snaps at the next event", 7, { { 10, 0, true }, { 11, 0, false } }, { 8, 10 } },
        { "left from 0 goes negative", 0, { { -10, 0, false }, { -20, 0, false } }, { -5, -10 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        CountingUndo undo;
        NumberDrag drag(&undo);
        std::int64_t value = row.start;
        std::vector<std::int64_t> seen;
        for (const auto& e : row.events) {
            // An empty result means no change, and the caller keeps the value and passes it in
            // again, since the drag does not own it.
            if (auto next = drag.change(value, e.x, e.y, e.shift))
                value = *next;
            seen.push_back(value);
        }
        drag.end();
        EXPECT_EQ(seen, row.values);
        // One group per drag holds even for the rows where the value stays as it was.
        EXPECT_EQ(undo.begins, 1);
        EXPECT_EQ(undo.ends, 1);
        // Ending resets the travel, so the next drag measures its first step from 0.
        EXPECT_EQ(drag.lastDragTranslation(), 0);
    }
}

TEST(SpacingControlRules, TrianglesOffsetsChevronAndColours)
{
    Platform::Rect box { { 0, 0 }, { 110, 65 } };
    struct Hit {
        Platform::Point p;
        std::optional<Side> side;
    };
    // The diagonals split the box into four triangles. At x = 20 the diagonal from the top left is
    // at 20 * 65 / 110, about 11.8, so y = 10 lies above it in the top triangle; at x = 10 it is
    // at about 5.9, so y = 20 lies in the left one. x = 111 is outside the box.
    const Hit hits[] = { { { 5, 32.5 }, Side::left }, { { 105, 32.5 }, Side::right }, { { 55, 3 }, Side::top }, { { 55, 62 }, Side::bottom },
        { { 20, 10 }, Side::top }, { { 10, 20 }, Side::left }, { { 111, 10 }, std::nullopt } };
    for (const auto& hit : hits)
        EXPECT_EQ(linkTriangle(box, hit.p), hit.side) << hit.p.x << "," << hit.p.y;

    const Platform::Size link { 110, 65 }, zero {};
    // With a zero second size the offset is half the link box, 55 across or 32.5 down, negative
    // towards the left and the top.
    EXPECT_EQ(sideOffset(Side::left, link, zero), (Platform::Point { -55, 0 }));
    EXPECT_EQ(sideOffset(Side::right, link, zero), (Platform::Point { 55, 0 }));
    EXPECT_EQ(sideOffset(Side::top, link, zero), (Platform::Point { 0, -32.5 }));
    EXPECT_EQ(sideOffset(Side::bottom, link, zero), (Platform::Point { 0, 32.5 }));

    auto chevron = popupChevron({ { 0, 0 }, { 70, 18 } });
    EXPECT_EQ(chevron[0], (Platform::Point { 54, 6.5 }));
    EXPECT_EQ(chevron[1], (Platform::Point { 57, 9.5 }));
    EXPECT_EQ(chevron[2], (Platform::Point { 60, 6.5 }));

    auto horizontal = linkSegments(box, true);
    // The first segment starts 3 to the right of the centre at 55, and the second ends on the left
    // edge, both at half the height of 65.
    EXPECT_EQ(horizontal[0][0], (Platform::Point { 58, 32.5 }));
    EXPECT_EQ(horizontal[1][1], (Platform::Point { 0, 32.5 }));

    const Platform::Color white { 1, 1, 1, 1 }, black { 0, 0, 0, 1 }, arrow { 0, 0, 0, 0.6 };
    // A true first argument gives white even in the light appearance. Otherwise the colour follows
    // the appearance, and the light arrow is black at 0.6 opacity where the title is fully black.
    EXPECT_EQ(popupTitleColor(true, Appearance::light), white);
    EXPECT_EQ(popupTitleColor(false, Appearance::light), black);
    EXPECT_EQ(popupTitleColor(false, Appearance::dark), white);
    EXPECT_EQ(popupArrowColor(true, Appearance::light), white);
    EXPECT_EQ(popupArrowColor(false, Appearance::light), arrow);
    EXPECT_EQ(popupArrowColor(false, Appearance::dark), white);
    EXPECT_TRUE(fieldFill(true, Appearance::dark).accent);
    EXPECT_EQ(fieldFill(false, Appearance::light).color, white);
    EXPECT_EQ(fieldFill(false, Appearance::dark).color, (Platform::Color { 0.5, 0.5, 0.5, 1 }));
    EXPECT_EQ(linkBoxFill(Appearance::dark), (Platform::Color { 0.35, 0.35, 0.35, 1 }));
    EXPECT_EQ(numberTextColor(true), white);
    // No colour is returned here, which leaves the choice to the caller.
    EXPECT_FALSE(numberTextColor(false));
}
