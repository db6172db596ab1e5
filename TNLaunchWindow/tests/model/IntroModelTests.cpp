/*
 * Runs the intro's step sequence on a clock moved by hand and reads the step index at chosen
 * moments. The fixture installs a main executor, then makes the model from the clock and a player
 * that only counts calls. Tests move time with at(), which lets due timers run, and may call
 * skip() in between to check what timers started earlier still do. The step definitions are
 * checked apart from the fixture.
 */
#include <TNLaunchWindow/IntroModel.h>
#include <TNLaunchWindow/TNLaunchModel.h>

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace TNLaunchWindow;
using namespace std::chrono_literals;

namespace {

// Counts the calls instead of playing, so a test can tell whether the model itself asked for
// playback.
struct RecordingPlayer : IntroPlayer {
    int plays = 0;
    int pauses = 0;
    void play() override { ++plays; }
    void pause() override { ++pauses; }
};

// Members are initialised in the order they are declared: the executor is in place before the
// model is made, and the clock and player exist before they are handed to it.
class IntroModelTest : public testing::Test {
protected:
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor scope { loop };
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    std::shared_ptr<IntroModel> model = IntroModel::make({ clock, player });

    // Moves the clock to `seconds` after the model was made.
    void at(double seconds)
    {
        // Takes the time already passed off the target: after at(3), at(3.69) advances by 0.69 s.
        // Times within a test must therefore rise.
        clock->advance(std::chrono::duration_cast<Platform::Clock::Duration>(std::chrono::duration<double>(seconds))
            - (clock->now() - start));
    }
    Platform::Clock::TimePoint start = clock->now();
};

}

TEST_F(IntroModelTest, StepsFollowEachOtherOnTheirTimersUpToTheWelcome)
{
    struct Row {
        double at;
        int step;
    };
    // Each change is read just before and exactly at its time: the first step's 8.5 s plus a 0.2 s
    // hop give 8.7, another 0.45 s gives 9.15 and another 0.7 s gives 9.85. The row at 600 shows
    // that nothing follows.
    for (const Row& row : std::initializer_list<Row> { { 8.69, 0 }, { 8.7, 1 }, { 9.149, 1 }, { 9.15, 2 },
             { 9.849, 2 }, { 9.85, 3 }, { 600, 3 } }) {
        SCOPED_TRACE(row.at);
        at(row.at);
        EXPECT_EQ(model->stepIndex.value(), row.step);
    }
    EXPECT_EQ(model->currentStep(), IntroStep::welcome());
    EXPECT_EQ(clock->pendingCount(), 0u) << "the welcome step waits for the user";
    EXPECT_EQ(player->plays, 0) << "the video view starts the player";
}

// Skipping at 3 s enters step 2 at once, and step 3 follows 0.7 s later, at 3.7. The timer of step
// 0 is not cancelled, so it still fires at 8.5 s and must leave the index alone.
TEST_F(IntroModelTest, SkipGoesToTheRaisedLogoAndStepZerosTimerLaterDoesNothing)
{
    at(3);
    model->skip();
    EXPECT_EQ(player->pauses, 1);
    EXPECT_EQ(model->stepIndex.value(), 2);
    at(3.69);
    EXPECT_EQ(model->stepIndex.value(), 2);
    at(3.7);
    EXPECT_EQ(model->stepIndex.value(), 3);
    at(20); // step 0's 8.5 s timer fired at 8.5 s
    EXPECT_EQ(model->stepIndex.value(), 3);
    EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(IntroModelTest, ASkipAfterStepZerosTimerLetsThePendingHopRun)
{
    at(8.6); // step 0's timer has run; its 0.2 s hop waits
    model->skip();
    EXPECT_EQ(model->stepIndex.value(), 2);
    at(8.7);
    EXPECT_EQ(model->stepIndex.value(), 3) << "the hop carries no generation check";
    at(9.1); // step 2's timer, started by the skip, is stale now
    EXPECT_EQ(model->stepIndex.value(), 3);
    at(30);
    EXPECT_EQ(model->stepIndex.value(), 3);
}

TEST_F(IntroModelTest, AReleasedModelsTimersEndWithIt)
{
    std::weak_ptr<IntroModel> weak = model;
    EXPECT_EQ(clock->pendingCount(), 1u);
    // The fixture holds the only strong reference, so this destroys the model; moving the clock
    // afterwards must find nothing to run.
    model.reset();
    EXPECT_TRUE(weak.expired()) << "a pending timer does not keep the model";
    EXPECT_EQ(clock->pendingCount(), 0u);
    at(20);
}

TEST(IntroStep, DefinitionsAreConstantsWithIdsOfTheirOwn)
{
    const std::vector<const IntroStep*> definitions { &IntroStep::video(), &IntroStep::blank(),
        &IntroStep::raiseLogo(), &IntroStep::welcome() };
    for (std::size_t a = 0; a < definitions.size(); ++a) {
        EXPECT_EQ(definitions[a]->id.size(), 36u);
        for (std::size_t b = 0; b < definitions.size(); ++b)
            EXPECT_EQ(*definitions[a] == *definitions[b], a == b) << a << " " << b;
    }
    EXPECT_EQ(IntroStep::video().id, IntroModel::steps()[0].id) << "one id per process";
    IntroStep copy = IntroStep::blank();
    EXPECT_EQ(copy, IntroStep::blank());
    // The copy keeps its id, so this shows that equality looks at more than the id.
    copy.nextStepAfter = 0.5;
    EXPECT_NE(copy, IntroStep::blank());
    EXPECT_EQ(IntroStep::welcome().title, "Welcome to Tavrin Zelvo");
    EXPECT_EQ(IntroStep::welcome().description, "Your next gen website builder for macOS.");
    EXPECT_EQ(IntroStep::welcome().buttonTitle, "Continue");

    // Made once also when many threads ask first together.
    std::vector<std::thread> threads;
    // Sized before the threads start: each thread writes its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<std::string> ids(8);
    for (std::size_t index = 0; index < ids.size(); ++index)
        threads.emplace_back([&ids, index] { ids[index] = IntroStep::raiseLogo().id; });
    for (auto& thread : threads)
        thread.join();
    for (const auto& id : ids)
        EXPECT_EQ(id, IntroStep::raiseLogo().id);
}

TEST_F(IntroModelTest, ContinueEndsTheOnboardingForGood)
{
    TNLaunchModel launch;
    at(9.85);
    IntroModel::continueAction(launch);
    EXPECT_TRUE(onboardingFinished());
    EXPECT_FALSE(launch.showOnboarding.value());
    EXPECT_EQ(model->stepIndex.value(), 3);
    // Showing the onboarding again does not clear the finished flag, which is kept apart from the
    // model's value.
    launch.showOnboarding = true;
    EXPECT_TRUE(onboardingFinished()) << "never reset";
}
