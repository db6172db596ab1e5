/*
 * Checks which markers a property label shows, how far its text moves aside for them, what a click
 * at a given position does, and where the text is placed. The first test runs the full path: a
 * context and a screen id feed two handlers, the handlers yield two marker states, and the states
 * yield marker sizes and a text inset. The other two tests call plain functions with tables of
 * numbers. Row descriptions or inputs are streamed into the expectations, so a failure names the
 * row that broke.
 */
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/LabelStates.h>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;

TEST(LabelStates, MarkersAndInsetFollowTheHandlers)
{
    struct Row {
        const char* description;
        bool responsive;
        std::optional<std::string> screenId;
        std::map<std::string, std::string> values;
        bool linked;
        bool overridden;
        ResponsiveMarkerState responsiveState;
        OverrideMarkerState overrideState;
        double responsiveSide, overrideSide, inset;
    };
    // The responsive marker needs a responsive property and a screen with a prefix. A value found
    // at the screen's own prefix gives own (side 8), while a value taken over from a narrower one,
    // such as md seen on lg, gives inherited (side 5).
    const Row rows[] = {
        { "not responsive, no parent", false, "md", {}, false, false, ResponsiveMarkerState::none, OverrideMarkerState::none, 0, 0, 0 },
        { "responsive without a screen", true, std::nullopt, {}, false, false, ResponsiveMarkerState::none, OverrideMarkerState::none, 0, 0, 0 },
        { "the mobile screen has no prefix", true, "mobile", {}, false, false, ResponsiveMarkerState::none, OverrideMarkerState::none, 0, 0, 0 },
        { "inherited value", true, "lg", { { "md", "A" } }, false, false, ResponsiveMarkerState::inherited, OverrideMarkerState::none, 5, 0,
            20 },
        { "own value", true, "md", { { "md", "A" } }, false, false, ResponsiveMarkerState::own, OverrideMarkerState::none, 8, 0, 20 },
        { "only the square: following", false, "md", {}, true, false, ResponsiveMarkerState::none, OverrideMarkerState::following, 0, 10, 8 },
        { "only the square: overridden", false, "md", {}, true, true, ResponsiveMarkerState::none, OverrideMarkerState::overridden, 0, 12,
            8 },
        { "both markers", true, "md", { { "md", "A" } }, true, true, ResponsiveMarkerState::own, OverrideMarkerState::overridden, 8, 12, 20 },
    };
    for (const auto& row : rows) {
        InspectorEnvironment environment;
        auto parent = Context::make();
        auto context = Context::make();
        // The override square depends on this link: the rows without a parent context expect no
        // square.
        if (row.linked)
            context->setParentContext(parent);
        if (row.overridden)
            context->overrideProperty("align");
        // An empty map is not stored, so the key stays absent in those rows instead of holding an
        // empty responsive value.
        if (!row.values.empty())
            context->setValue<std::optional<ContextValue>>("align", responsive(row.values));
        // The screen is published before the handlers are made, so they start out with the row's
        // screen.
        environment.screenId.send(row.screenId);
        auto params = environment.params(segmentedProperty("align", row.responsive), context);
        auto responsiveHandler = ResponsivePropertyHandler::make(params, "align", "Align");
        responsiveHandler->enabled = row.responsive;
        auto overrideHandler = GlobalOverrideHandler::make(params, "align", "Align");

        auto r = responsiveState(responsiveHandler.get(), responsiveHandler->hasResponsiveValue());
        auto o = overrideState(overrideHandler.get());
        EXPECT_EQ(r, row.responsiveState) << row.description;
        EXPECT_EQ(o, row.overrideState) << row.description;
        EXPECT_EQ(responsiveMarker(r).side, row.responsiveSide) << row.description;
        EXPECT_EQ(overrideMarker(o).side, row.overrideSide) << row.description;
        // The inset is not a sum over the markers. A responsive marker reserves 20 with or without
        // the square beside it, and the square alone reserves 8.
        EXPECT_EQ(labelTextInset(r, o), row.inset) << row.description;
    }
    // A missing handler gives no marker, even when the second argument claims a responsive value.
    EXPECT_EQ(responsiveState(nullptr, true), ResponsiveMarkerState::none);
    EXPECT_EQ(overrideState(nullptr), OverrideMarkerState::none);
    EXPECT_EQ(responsiveMarker(ResponsiveMarkerState::own).color, MarkerColor::accent);
    // 2.5 is half of the inherited marker's side of 5, so that marker is a round dot.
    EXPECT_EQ(responsiveMarker(ResponsiveMarkerState::inherited).cornerRadius, 2.5);
    EXPECT_EQ(overrideMarker(OverrideMarkerState::following).color, MarkerColor::grey);
}

TEST(LabelStates, ClickZones)
{
    struct Row {
        double x;
        OverrideMarkerState square;
        LabelClick click;
    };
    // At x 10 the result depends on the square: with one the click goes to the global override,
    // without one to the responsive override. At 20 the square no longer matters, and at 40 the
    // click does nothing.
    const Row rows[] = {
        { 10, OverrideMarkerState::following, LabelClick::toggleGlobalOverride },
        { 10, OverrideMarkerState::overridden, LabelClick::toggleGlobalOverride },
        { 10, OverrideMarkerState::none, LabelClick::toggleResponsiveOverride }, // no switch for an instance that cannot override
        { 20, OverrideMarkerState::following, LabelClick::toggleResponsiveOverride },
        { 20, OverrideMarkerState::none, LabelClick::toggleResponsiveOverride },
        { 40, OverrideMarkerState::following, LabelClick::none },
        { 40, OverrideMarkerState::none, LabelClick::none },
    };
    for (const auto& row : rows)
        EXPECT_EQ(labelClickZone(row.x, row.square), row.click) << "x " << row.x << " square " << int(row.square);
}

TEST(LabelStates, CentredTextRectangle)
{
    using Platform::Rect;
    struct Row {
        const char* description;
        Rect bounds;
        double textHeight;
        double inset;
        Rect expected;
    };
    // In the first row the text height 13.2 becomes 14, and (30 - 14) / 2 puts the top at 8. An
    // inset of 20 turns x 0 and width 100 into x 20 and width 80. In the last row 12 - 20 would be
    // negative, so the width stops at 0 while x still moves to 20.
    const Row rows[] = {
        { "centred in a taller label", { { 0, 0 }, { 100, 30 } }, 13.2, 0, { { 0, 8 }, { 100, 14 } } },
        { "a label lower than its text keeps the rectangle", { { 0, 0 }, { 100, 10 } }, 14, 0, { { 0, 0 }, { 100, 10 } } },
        { "inset 20 moves right and narrows", { { 0, 0 }, { 100, 30 } }, 14, 20, { { 20, 8 }, { 80, 14 } } },
        { "narrower than the inset", { { 0, 0 }, { 12, 30 } }, 14, 20, { { 20, 8 }, { 0, 14 } } },
    };
    // One rectangle serves as both arguments, so the rows describe the case where the two
    // coincide.
    for (const auto& row : rows)
        EXPECT_EQ(centredTextRect(row.bounds, row.bounds, row.textHeight, row.inset), row.expected) << row.description;
}
