/*
 * Exercises the screen editor's row list and the edits made through it against a loaded theme.
 * Edits name a screen by id, change the theme's screen objects, and are read back either from
 * those objects or from freshly built rows. Typed text and stepper clicks follow different rules:
 * text may go beyond the stepper's range, and unreadable text is ignored for pixels but becomes 0
 * for the container width.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/ScreenEditorModel.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;

namespace {

// Member order matters: the model is built from the theme, so the theme has to be declared before
// it. The model exists before loading has finished, and the constructor body then waits so that
// tests see the loaded screens.
struct Fixture {
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    ScreenEditorModel model { theme };
    Fixture() { environment.waitUntilLoaded(theme); }

    // Edits need an id, while tests know screens by name. The first match wins, and an unknown
    // name gives an empty id instead of failing here.
    std::string idOf(std::string_view name) const
    {
        for (const auto& screen : theme->screens.value())
            if (screen->name.value() == name)
                return screen->id;
        return {};
    }
    std::shared_ptr<Screen> screen(std::string_view name) const { return theme->screen(name); }
};

}

TEST(ScreenEditorModel, RowsInReverseOrder)
{
    Fixture fixture;
    auto rows = fixture.model.rows();
    std::vector<std::string> labels;
    for (const auto& row : rows)
        labels.push_back(row.label);
    // The theme keeps its widest screen first; rows turn that round, so the screen of width 0
    // leads.
    EXPECT_EQ(labels, (std::vector<std::string> { "Mobile", "SM", "MD", "LG", "XL", "2XL" }));

    const auto& mobile = rows.front();
    EXPECT_FALSE(mobile.hasMinimumWidth);
    EXPECT_EQ(mobile.iconName, "iphone");
    EXPECT_TRUE(rows.at(1).hasMinimumWidth);
    EXPECT_EQ(rows.at(1).pixelsText, "640");
    EXPECT_EQ(rows.back().iconName, "desktopcomputer");

    // Whatever its name, a screen of width 0 is "Mobile".
    fixture.screen("mobile")->name = "phone";
    EXPECT_EQ(fixture.model.rows().front().label, "Mobile");

    fixture.theme->screens = ZelvoTheme::List<Screen> {};
    EXPECT_TRUE(fixture.model.rows().empty());
}

TEST(ScreenEditorModel, PixelsText)
{
    struct Row {
        const char* text;
        std::int64_t expected;
    };
    // The rows share one fixture and their order counts: "700" sets the value that each refused
    // text after it must leave alone.
    const Row rows[] = {
        { "+640", 640 },
        { "5000", 5000 }, // the field has no upper bound
        { "700", 700 },
        // Changes nothing.
        { "0", 700 },
        { "-5", 700 },
        { " 640", 700 },
        { "640 ", 700 },
        { "", 700 },
        { "abc", 700 },
        { "+", 700 },
        { "9223372036854775808", 700 }, // beyond 64 bits
    };
    Fixture fixture;
    auto id = fixture.idOf("sm");
    for (const auto& row : rows) {
        fixture.model.setPixelsText(id, row.text);
        EXPECT_EQ(fixture.screen("sm")->pixels.value(), row.expected) << "'" << row.text << "'";
        EXPECT_EQ(fixture.model.row(id)->pixelsText, std::to_string(row.expected));
    }
}

TEST(ScreenEditorModel, ContainerText)
{
    struct Row {
        const char* text;
        std::int64_t expected;
    };
    // Order matters here too: " 5" follows a stored 30, so the 0 shows that unreadable text
    // overwrites the old width. Negative numbers are accepted down to the smallest 64-bit value.
    const Row rows[] = {
        { "1200", 1200 },
        { "", 0 },
        { "abc", 0 },
        { "-20", -20 },
        { "+30", 30 },
        { " 5", 0 },
        { "-9223372036854775808", INT64_MIN },
    };
    Fixture fixture;
    auto id = fixture.idOf("md");
    // The container field is disabled under automatic units, so the screen is switched to px
    // before text is entered.
    fixture.model.setUnits(id, Screen::Units::px);
    for (const auto& row : rows) {
        fixture.model.setContainerText(id, row.text);
        EXPECT_EQ(fixture.screen("md")->maxContainerWidth.value(), row.expected) << "'" << row.text << "'";
    }
}

TEST(ScreenEditorModel, UnitsAndContainerField)
{
    Fixture fixture;
    auto md = fixture.idOf("md");
    auto mobile = fixture.idOf("mobile");

    // Auto: the field is disabled and shows the pixels.
    auto row = *fixture.model.row(md);
    EXPECT_EQ(row.units, Screen::Units::automatic);
    EXPECT_FALSE(row.containerEnabled);
    EXPECT_EQ(row.containerText, "768");

    struct Step {
        std::string id;
        Screen::Units units;
        std::int64_t expected;
    };
    // The steps build on each other. Choosing px starts from the screen's own pixels, 768 for md,
    // but from 400 for mobile, whose width is 0. Choosing vw or percent replaces that with 100,
    // and automatic resets the stored width to 0.
    for (const auto& step : { Step { mobile, Screen::Units::px, 400 }, Step { md, Screen::Units::px, 768 }, Step { md, Screen::Units::vw, 100 },
             Step { md, Screen::Units::percent, 100 }, Step { mobile, Screen::Units::automatic, 0 } }) {
        fixture.model.setUnits(step.id, step.units);
        auto shown = *fixture.model.row(step.id);
        EXPECT_EQ(shown.maxContainerWidth, step.expected) << ScreenEditorModel::unitTitle(step.units);
        EXPECT_EQ(shown.containerEnabled, step.units != Screen::Units::automatic);
        // Automatic is left out because its field shows the screen's pixels and not the stored
        // width.
        if (step.units != Screen::Units::automatic)
            EXPECT_EQ(shown.containerText, std::to_string(step.expected));
    }
}

TEST(ScreenEditorModel, SteppersStayInRange)
{
    Fixture fixture;
    auto sm = fixture.idOf("sm");
    struct Row {
        std::int64_t start;
        int steps;
        std::int64_t expected;
    };
    // The start value is brought into 1 to 2048 before the step as well as after it: 5000 becomes
    // 2048 and one step down gives 2047, not 4999 cut to 2048. Stepping down from 1 stays at 1.
    for (auto row : { Row { 640, 1, 641 }, Row { 1, -1, 1 }, Row { 2048, 1, 2048 }, Row { 5000, -1, 2047 } }) {
        fixture.screen("sm")->pixels = row.start;
        fixture.model.stepPixels(sm, row.steps);
        EXPECT_EQ(fixture.screen("sm")->pixels.value(), row.expected) << row.start;
        fixture.screen("sm")->maxContainerWidth = row.start;
        fixture.model.stepContainer(sm, row.steps);
        EXPECT_EQ(fixture.screen("sm")->maxContainerWidth.value(), row.expected) << row.start;
    }
}

TEST(ScreenEditorModel, SwitchedOffScreenLeavesTheConfiguration)
{
    Fixture fixture;
    EXPECT_TRUE(fixture.theme->getScreens().contains("sm"));
    fixture.model.setEnabled(fixture.idOf("sm"), false);
    EXPECT_FALSE(fixture.theme->getScreens().contains("sm"));
    // A disabled screen keeps its row, so it can be switched on again from the editor.
    EXPECT_EQ(fixture.model.rows().size(), 6u);
    EXPECT_FALSE(fixture.model.row(fixture.idOf("sm"))->enabled);
}

TEST(ScreenEditorModel, WillChangeFollowsTheScreens)
{
    Fixture fixture;
    int sends = 0;
    auto token = fixture.model.willChange.sink([&] { ++sends; });
    fixture.screen("lg")->pixels = 1000;
    // Only a lower bound is checked, so an edit may announce itself more than once.
    EXPECT_GE(sends, 1);

    auto added = std::make_shared<Screen>("3xl", "3xl:", "tv", Screen::Units::automatic, 1800, true, "", 0);
    // Inserted at the front of the theme's list, which makes it the last row.
    fixture.theme->screens.modify([&](auto& list) { list.insert(list.begin(), added); });
    EXPECT_EQ(fixture.model.rows().back().label, "3XL");
    // Cleared so that the next count comes only from editing the added screen, which shows that
    // the model also follows screens inserted after it was built.
    sends = 0;
    added->pixels = 1900;
    EXPECT_GE(sends, 1);
}
