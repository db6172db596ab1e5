/*
 * Runs one list editor model over three theme lists, spacing, border width and border radius, and
 * checks that they behave alike except where base editing differs. The fixture loads a theme and
 * fills its base lists; the model turns items into rows and writes edits, addressed by row id,
 * back to the theme. Rows are snapshots, so the tests read them again after an edit and keep the
 * id from the first read. The last test covers the change signal, which follows the items as of
 * the latest read.
 */
#include "support/ItemTestSupport.h"
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/ThemeListEditorModel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::ThemeEnvironment;

namespace {

using Strings = std::vector<std::string>;

// Tests that loop over this array hold for the three lists alike; a test of one list names its
// member directly.
const ThemeListMember allMembers[] = { ThemeListMember::spacing, ThemeListMember::borderWidth, ThemeListMember::borderRadius };

// Used in failure messages to tell which pass of a loop failed. The switch has no default, so
// compilers can warn when an enumerator is added without a name; the final return serves a value
// outside the enum.
const char* memberName(ThemeListMember member)
{
    switch (member) {
    case ThemeListMember::spacing: return "spacing";
    case ThemeListMember::borderWidth: return "border width";
    case ThemeListMember::borderRadius: return "border radius";
    }
    return "";
}

Strings names(const std::vector<ThemeListRow>& rows)
{
    Strings result;
    for (const auto& row : rows)
        result.push_back(row.name);
    return result;
}

// The environment is declared first, so it is built before the theme and destroyed after it.
struct Fixture {
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    Fixture() { environment.waitUntilLoaded(theme); }
    // The condition is never true, so the loop runs for the full 20 ms. Members are destroyed
    // after this body, so work still queued can run while the theme exists. Tests that build a
    // fixture per row pay this time for each one.
    ~Fixture() { environment.loop().runUntil([] { return false; }, std::chrono::milliseconds(20)); }

    // The base list of the member filled with the named steps of the canonical scale's values.
    void setBase(ThemeListMember member, const std::vector<std::pair<std::string, double>>& items)
    {
        switch (member) {
        case ThemeListMember::spacing: {
            ZelvoTheme::List<Spacing> list;
            for (auto& [name, rem] : items)
                list.push_back(std::make_shared<Spacing>(name, rem));
            theme->baseSpacings = list;
            break;
        }
        case ThemeListMember::borderWidth: {
            ZelvoTheme::List<BorderWidth> list;
            for (auto& [name, rem] : items)
                list.push_back(std::make_shared<BorderWidth>(name, rem));
            theme->baseBorderWidths = list;
            break;
        }
        case ThemeListMember::borderRadius: {
            ZelvoTheme::List<BorderRadius> list;
            for (auto& [name, rem] : items)
                list.push_back(std::make_shared<BorderRadius>(name, rem));
            theme->baseBorderRadii = list;
            break;
        }
        }
    }

    void setCanonicalBase(ThemeListMember member)
    {
        // The spacing scale supplies names and values for the border lists as well, so one set of
        // expected rows serves the three members. New items are made from them, so the scale's own
        // steps are not shared with the theme.
        std::vector<std::pair<std::string, double>> items;
        for (const auto& step : Spacing::canonicalScale())
            items.emplace_back(step->name.value(), step->remValue.value());
        setBase(member, items);
    }
};

}

TEST(ThemeListEditorModel, CanonicalBaseRows)
{
    for (auto member : allMembers) {
        Fixture fixture;
        fixture.setCanonicalBase(member);
        ThemeListEditorModel model(fixture.theme, member);
        auto rows = model.baseRows();
        ASSERT_EQ(rows.size(), 35u) << memberName(member);
        EXPECT_EQ(rows.front().name, "0");
        EXPECT_EQ(rows.back().name, "96");
        struct Expected {
            std::string name, rem, pixels;
            std::int64_t gauge;
        };
        // One rem is 16 pixels, so 24 rem gives 384, and the gauge holds the same number as the
        // pixel text. "px" shows 0.06 because the rem text has two decimals.
        for (const auto& expected : { Expected { "px", "0.06", "1px", 1 }, Expected { "4", "1.00", "16px", 16 }, Expected { "96", "24.00", "384px", 384 } }) {
            auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.name == expected.name; });
            // Ends the test when the name is missing, since the checks below dereference found.
            ASSERT_NE(found, rows.end());
            EXPECT_EQ(found->remText, expected.rem) << memberName(member) << expected.name;
            EXPECT_EQ(found->pixelText, expected.pixels) << memberName(member) << expected.name;
            EXPECT_EQ(found->gaugeValue, expected.gauge);
            EXPECT_EQ(found->kind, ThemeListRow::Kind::theme);
            EXPECT_FALSE(found->overridden);
        }
    }
}

TEST(ThemeListEditorModel, RemAndPixelTexts)
{
    struct Row {
        double rem;
        const char* remText;
        const char* pixelText;
    };
    // 0.03125 * 16 is exactly 0.5, with no binary rounding error, so the row really tests a half:
    // it becomes 1, where rounding to even would give 0. The negative row shows that halves go to
    // -1 and not up to 0.
    const Row rows[] = {
        { 0.03125, "0.03", "1px" }, // halves away from zero
        { -0.03125, "-0.03", "-1px" },
        { 1.0, "1.00", "16px" },
        { 0.0625, "0.06", "1px" },
        { 36.0, "36.00", "576px" },
    };
    for (const auto& row : rows) {
        Fixture fixture;
        fixture.setBase(ThemeListMember::borderWidth, { { "x", row.rem } });
        ThemeListEditorModel model(fixture.theme, ThemeListMember::borderWidth);
        auto found = model.baseRows().at(0);
        EXPECT_EQ(found.remText, row.remText) << row.rem;
        EXPECT_EQ(found.pixelText, row.pixelText) << row.rem;
    }
}

TEST(ThemeListEditorModel, RemTextReading)
{
    struct Row {
        const char* text;
        double stored;
        const char* shown;
    };
    // A leading plus and an exponent are read, but the text must be a number from end to end: a
    // space on either side, a second sign or a hex prefix makes the whole text unreadable. 1e400
    // is beyond the range of a double and joins the values that are not finite.
    const Row rows[] = {
        { "1.5", 1.5, "1.50" },
        { "+2", 2, "2.00" },
        { "1e1", 10, "10.00" },
        { "0.25", 0.25, "0.25" },
        { "-3", -3, "-3.00" },
        // Does not read: 1.0.
        { "abc", 1, "1.00" },
        { "", 1, "1.00" },
        { " 1", 1, "1.00" },
        { "1 ", 1, "1.00" },
        { "1,5", 1, "1.00" }, // no locale: a comma is no decimal point
        { "+-1", 1, "1.00" },
        { "0x10", 1, "1.00" },
        // Not finite: not writable to the theme's JSON, so it counts as unreadable.
        { "inf", 1, "1.00" },
        { "-infinity", 1, "1.00" },
        { "nan", 1, "1.00" },
        { "1e400", 1, "1.00" },
    };
    for (auto member : allMembers) {
        Fixture fixture;
        ThemeListEditorModel model(fixture.theme, member);
        model.addCustomItem();
        auto id = model.customRows().at(0).id;
        for (const auto& row : rows) {
            // Sets a value that no row expects, so a 1 afterwards proves that unreadable text
            // stores 1.0 and does not just leave the old value.
            model.setRemValue(id, 5);
            model.setRemText(id, row.text);
            auto shown = model.row(id);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->remValue, row.stored) << memberName(member) << " '" << row.text << "'";
            EXPECT_EQ(shown->remText, row.shown) << memberName(member) << " '" << row.text << "'";
        }
        // The theme still saves after every one of them.
        EXPECT_TRUE(fixture.theme->data()) << memberName(member);
    }
}

TEST(ThemeListEditorModel, StepperAndSliderStayInRange)
{
    Fixture fixture;
    ThemeListEditorModel model(fixture.theme, ThemeListMember::spacing);
    model.addCustomItem();
    auto id = model.customRows().at(0).id;
    struct Row {
        double start;
        int steps;
        double expected;
    };
    // A step is 0.1 and the range runs from 0.06 to 36. 0.1 - 0.1 = 0 is raised to 0.06, and 35.95
    // + 0.1 = 36.05 is cut to 36. The last row fixes the order: 50 is first brought to 36 and then
    // lowered to 35.9, where clamping after the step would give 36.
    const Row rows[] = {
        { 1.0, 1, 1.1 },
        { 1.0, -1, 0.9 },
        { 0.1, -1, 0.06 },
        { 0.06, -1, 0.06 },
        { 35.95, 1, 36.0 },
        { 36.0, 1, 36.0 },
        { 50.0, -1, 35.9 }, // typed beyond the range: steps from its end
    };
    for (const auto& row : rows) {
        // Typed text is stored without the range limit, which is how the start of 50 gets in.
        // to_string writes six decimals, enough to keep these start values exact.
        model.setRemText(id, std::to_string(row.start));
        model.stepRem(id, row.steps);
        EXPECT_NEAR(model.row(id)->remValue, row.expected, 1e-9) << row.start << " " << row.steps;
    }
    // The slider's path clamps at once, at both ends, unlike typed text.
    model.setRemValue(id, 80);
    EXPECT_EQ(model.row(id)->remValue, 36.0);
    model.setRemValue(id, 0);
    EXPECT_EQ(model.row(id)->remValue, 0.06);
}

TEST(ThemeListEditorModel, AddDuplicateOverrideRemove)
{
    for (auto member : allMembers) {
        Fixture fixture;
        fixture.setBase(member, { { "md", 0.5 }, { "lg", 2 }, { "4", 1 } });
        ThemeListEditorModel model(fixture.theme, member);
        EXPECT_TRUE(model.customRows().empty());

        model.addCustomItem();
        // This row is a snapshot: after the renames below its name is out of date, but its id
        // still finds the item.
        auto added = model.customRows().back();
        EXPECT_EQ(added.name, "new");
        EXPECT_EQ(added.remText, "1.00");
        EXPECT_EQ(added.pixelText, "16px");
        EXPECT_EQ(added.kind, ThemeListRow::Kind::item);

        // Duplicate a custom item named md, then the copy.
        model.setName(added.id, "md");
        model.duplicate(added.id);
        EXPECT_EQ(names(model.customRows()), (Strings { "md", "md-copy" })) << memberName(member);
        // The suffix is added to whatever the name is, so a name that already ends in "-copy" gets
        // a second one. The copy goes to the end of the list, not next to its source.
        model.setName(added.id, "a-copy");
        model.duplicate(added.id);
        EXPECT_EQ(names(model.customRows()).back(), "a-copy-copy");

        // Override "lg": a custom lg at the end, the base row dimmed; "LG" dims nothing.
        auto lg = model.baseRows().at(1);
        model.override(lg.id);
        auto custom = model.customRows();
        EXPECT_EQ(custom.back().name, "lg");
        EXPECT_EQ(custom.back().remValue, 2.0);
        EXPECT_NE(custom.back().id, lg.id);
        EXPECT_TRUE(model.baseRows().at(1).overridden) << memberName(member);
        // Dimming is worked out from the current names, with case counted: "LG" lifts it, "lg"
        // brings it back, and removing the custom item lifts it for good. Nothing is stored in the
        // base item.
        model.setName(custom.back().id, "LG");
        EXPECT_FALSE(model.baseRows().at(1).overridden);
        model.setName(custom.back().id, "lg");
        EXPECT_TRUE(model.baseRows().at(1).overridden);
        model.remove(custom.back().id);
        EXPECT_FALSE(model.baseRows().at(1).overridden) << memberName(member);
        EXPECT_EQ(model.baseRows().size(), 3u);

        // Typing "4" as a custom name dims base "4" at once.
        model.setName(added.id, "4");
        EXPECT_TRUE(model.baseRows().at(2).overridden);
        model.setName(added.id, "5");
        EXPECT_FALSE(model.baseRows().at(2).overridden);

        // A base item's Remove without base editing changes nothing.
        model.remove(model.baseRows().at(0).id);
        EXPECT_EQ(model.baseRows().size(), 3u);
    }
}

TEST(ThemeListEditorModel, BaseEditing)
{
    struct Row {
        ThemeListMember member;
        bool offered;
    };
    // Spacing has no base editing even when the theme allows it, so its rows stay theme rows and
    // addBaseItem() does nothing.
    for (auto row : { Row { ThemeListMember::spacing, false }, Row { ThemeListMember::borderWidth, true }, Row { ThemeListMember::borderRadius, true } }) {
        Fixture fixture;
        fixture.setBase(row.member, { { "sm", 0.125 }, { "md", 0.25 } });
        fixture.theme->canEditBaseSettings = true;
        ThemeListEditorModel model(fixture.theme, row.member);
        EXPECT_EQ(model.baseEditingActive(), row.offered) << memberName(row.member);
        auto expectedKind = row.offered ? ThemeListRow::Kind::item : ThemeListRow::Kind::theme;
        for (const auto& base : model.baseRows())
            EXPECT_EQ(base.kind, expectedKind) << memberName(row.member);

        model.addBaseItem();
        EXPECT_EQ(names(model.baseRows()), row.offered ? (Strings { "new", "sm", "md" }) : (Strings { "sm", "md" })) << memberName(row.member);
        if (!row.offered)
            continue;

        // Duplicate of a base item lands in the custom list.
        auto sm = model.baseRows().at(1);
        model.duplicate(sm.id);
        EXPECT_EQ(names(model.customRows()), (Strings { "sm-copy" }));
        EXPECT_EQ(model.baseRows().size(), 3u);

        // Remove takes a base item out of the base list: the kind's subject and themeChanged once each.
        fixture.theme->isDevTheme = true;
        fixture.theme->clearBaseSettingsDirtyState();
        SendLog log;
        log.watch(fixture.theme->themeChanged, "theme");
        log.watch(row.member == ThemeListMember::borderWidth ? fixture.theme->borderWidthsChanged : fixture.theme->borderRadiiChanged, "kind");
        model.remove(sm.id);
        EXPECT_EQ(names(model.baseRows()), (Strings { "new", "md" }));
        // The order counts too: the list's own signal goes out before themeChanged.
        EXPECT_EQ(log.sends, (Strings { "kind", "theme" }));
        EXPECT_TRUE(fixture.theme->baseSettingsDirty.value());

        // Switched off again: theme rows, no base add.
        fixture.theme->canEditBaseSettings = false;
        EXPECT_FALSE(model.baseEditingActive());
        EXPECT_EQ(model.baseRows().at(0).kind, ThemeListRow::Kind::theme);
        // With the switch off both calls are ignored, so "new" and "md" remain.
        model.addBaseItem();
        model.remove(model.baseRows().at(0).id);
        EXPECT_EQ(model.baseRows().size(), 2u);
    }
}

TEST(ThemeListEditorModel, WillChangeFollowsTheListsAsTheyAre)
{
    Fixture fixture;
    ThemeListEditorModel model(fixture.theme, ThemeListMember::borderRadius);
    int sends = 0;
    auto token = model.willChange.sink([&] { ++sends; });

    model.addCustomItem();
    // Asks for at least one signal, since one edit may send several and the exact number is no
    // part of the rule.
    EXPECT_GT(sends, 0);
    auto id = model.customRows().at(0).id; // the read follows the new item
    sends = 0;
    model.setName(id, "a");
    EXPECT_GE(sends, 1);

    // An item that left the lists is no longer followed.
    auto item = fixture.theme->borderRadii.value().at(0);
    model.remove(id);
    // Reading the rows makes the model follow the lists as they are now, without the removed item.
    // The counter is reset after the read, so signals from the remove do not count.
    model.customRows();
    sends = 0;
    item->name = "gone";
    EXPECT_EQ(sends, 0);
}
