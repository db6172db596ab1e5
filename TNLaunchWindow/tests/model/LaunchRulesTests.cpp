/*
 * Checks the small rules behind the launch window: whether it opens at launch, the version text,
 * the geometry of the border trail and the reset of the "copied" state. All but the last are plain
 * calls compared with expected values. The copied state works with timers, so its test installs a
 * main executor and moves a manual clock.
 */
#include <TNLaunchWindow/LaunchRules.h>

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <Platform/UserDefaults.h>

#include <gtest/gtest.h>

using namespace TNLaunchWindow;

// The type counts as well as the value: a stored 0 or "no" still shows the window.
TEST(ShowAtLaunch, OnlyAStoredFalseBooleanKeepsTheWindowClosed)
{
    struct Row {
        const char* description;
        std::optional<nlohmann::ordered_json> value;
        bool shown;
    };
    for (const Row& row : std::initializer_list<Row> { { "absent", std::nullopt, true }, { "a text", "no", true },
             { "zero", 0, true }, { "true", true, true }, { "false", false, false } }) {
        SCOPED_TRACE(row.description);
        Platform::UserDefaults defaults;
        if (row.value)
            defaults.set("showProjectsWindowAtLaunch", *row.value);
        EXPECT_EQ(showAtLaunch(defaults), row.shown);
    }
}

TEST(VersionText, ShortVersionAndBuildOrNothing)
{
    EXPECT_EQ(versionText("2.1", "2104"), "Version 2.1 (2104)");
    EXPECT_EQ(versionText(std::nullopt, "2104"), std::nullopt);
    EXPECT_EQ(versionText("2.1", std::nullopt), std::nullopt);
}

// Segment i ends 0.003 x i behind the head and has opacity 1 - i / 50. At phase 0.5 the trail runs
// from 0.35 to 0.5, the last segment at 0.02.
TEST(BorderPulse, FiftySegmentsFadingBehindTheHead)
{
    BorderPulse pulse;
    auto strokes = pulse.strokes(0.5);
    ASSERT_EQ(strokes.size(), 50u);
    for (std::size_t index = 0; index < strokes.size(); ++index) {
        EXPECT_NEAR(strokes[index].opacity, 1 - double(index) / 50, 1e-12);
        EXPECT_NEAR(strokes[index].end - strokes[index].start, 0.003, 1e-12);
    }
    EXPECT_NEAR(strokes.front().end, 0.5, 1e-12);
    EXPECT_NEAR(strokes.front().end - strokes.back().start, 0.15, 1e-12) << "the trail covers 0.15 of the outline";

    // The head crossing the outline's start is drawn as two strokes.
    auto wrapping = pulse.strokes(0.001);
    // The head segment would run from -0.002 to 0.001, so it is split into 0.998 to 1 and 0 to
    // 0.001, both at full opacity. That makes 51 strokes for 50 segments.
    ASSERT_EQ(wrapping.size(), 51u);
    EXPECT_NEAR(wrapping[0].start, 0.998, 1e-12);
    EXPECT_EQ(wrapping[0].end, 1);
    EXPECT_EQ(wrapping[1].start, 0);
    EXPECT_NEAR(wrapping[1].end, 0.001, 1e-12);
    EXPECT_EQ(wrapping[0].opacity, 1);
    EXPECT_EQ(wrapping[1].opacity, 1);
    EXPECT_NEAR(wrapping[2].start, 0.995, 1e-12) << "the next segment lies wholly before the start";

    // One round takes 3 s: 4.5 s is one and a half rounds, hence 0.5. The larger time gets a wider
    // tolerance because a double has fewer decimals left there.
    EXPECT_NEAR(pulse.phase(4.5), 0.5, 1e-12);
    EXPECT_NEAR(pulse.phase(3 * 1000000 + 0.3), 0.1, 1e-6);
    EXPECT_GT(BorderPulse::secondsSinceReferenceDate(), 7.9e8);
}

TEST(CopiedState, EachClickSchedulesItsOwnReset)
{
    auto loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor scope { loop };
    auto clock = std::make_shared<Platform::ManualClock>();
    auto state = CopiedState::make(clock);
    state->click();
    EXPECT_TRUE(state->clicked.value());
    clock->advance(std::chrono::milliseconds(500));
    state->click();
    EXPECT_TRUE(state->clicked.value());
    // Now 1.0 s after the first click and only 0.5 s after the second: a later click does not
    // prolong the state. The second reset comes at 1.5 s and changes nothing.
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(state->clicked.value()) << "the first click's reset, 1.0 s after it";
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(state->clicked.value());
    EXPECT_EQ(clock->pendingCount(), 0u);
}
