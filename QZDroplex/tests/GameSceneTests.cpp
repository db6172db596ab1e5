/*
 * Spawns squares into a scene and reads its children back, with a hand-moved clock and seeded
 * random sources so each run draws the same values. One test looks at the values that 600 squares
 * take; the other goes past 600 and steps the clock through the fade and removal of the oldest.
 */
#include <QZDroplex/GameScene.h>
#include <QZDroplex/RandomSource.h>

#include <Platform/MainExecutor.h>

#include <gtest/gtest.h>

#include <set>

using namespace QZDroplex;
using namespace std::chrono_literals;

TEST(GameScene, SquaresAreSmallTranslucentAndPushed)
{
    auto clock = std::make_shared<Platform::ManualClock>();
    auto scene = GameScene::make(clock, std::make_shared<RandomSource>(11));
    scene->spawn(0);
    scene->spawn(-2);
    // Zero and negative counts add nothing.
    EXPECT_TRUE(scene->children().empty());
    // 200 calls of 3 give exactly 600 squares, so none starts to leave, and the sets below have
    // plenty of draws to fill up.
    for (int index = 0; index < 200; ++index)
        scene->spawn(3);
    std::set<double> sides, pushesX, pushesY;
    for (const auto& square : scene->children()) {
        sides.insert(square.side);
        pushesX.insert(square.impulseX);
        pushesY.insert(square.impulseY);
        EXPECT_GE(square.alpha, 0.08);
        EXPECT_LE(square.alpha, 0.20);
        EXPECT_EQ(square.position, (Platform::Point { 240, 290 }));
    }
    EXPECT_EQ(sides, (std::set<double> { 6, 7, 8, 9, 10, 11, 12 }));
    EXPECT_EQ(pushesX, (std::set<double> { -2, -1, 1, 2 }));
    EXPECT_EQ(pushesY, (std::set<double> { 1, 2 }));
}

TEST(GameScene, PastSixHundredTheOldestFadeAndGo)
{
    auto loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor scope(loop);
    auto clock = std::make_shared<Platform::ManualClock>();
    auto scene = GameScene::make(clock, std::make_shared<RandomSource>(3));
    scene->spawn(600);
    EXPECT_EQ(clock->pendingCount(), 0u);
    scene->spawn(1);
    ASSERT_EQ(scene->children().size(), 601u);
    // A copy, so the starting alpha can still be compared after later spawns and clock steps.
    const SpriteSquare oldest = scene->children().front();
    EXPECT_EQ(oldest.serial, 0u);
    ASSERT_TRUE(oldest.leavingSince);
    EXPECT_FALSE(scene->children()[1].leavingSince);
    clock->advance(1s);
    EXPECT_DOUBLE_EQ(scene->currentAlpha(scene->children().front()), oldest.alpha / 2);
    scene->spawn(1); // the oldest is already leaving: only the next one starts to
    // One timer for each leaving square. The first began at 0 s and is gone at 1 s + 599 ms + 1 ms
    // = 1.6 s; the second began at 1 s and is gone by 2.6 s.
    EXPECT_EQ(clock->pendingCount(), 1u + 1u);
    clock->advance(599ms);
    EXPECT_EQ(scene->children().front().serial, 0u);
    clock->advance(1ms);
    EXPECT_EQ(scene->children().front().serial, 1u);
    EXPECT_EQ(scene->children().size(), 601u);
    clock->advance(1s);
    EXPECT_EQ(scene->children().size(), 600u);
}
