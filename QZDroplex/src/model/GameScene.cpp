/*
 * Keeps a set of small squares with random size, opacity and impulse, and retires some whenever a
 * spawn takes the set above maximumSquares. A retired square is stamped with the time and stays
 * among the children while it fades, until a scheduled task on the main executor erases it. The
 * opacity is computed from the clock on request, not stored.
 */
#include "QZDroplex/GameScene.h"

#include "QZDroplex/RandomSource.h"

#include <Platform/MainExecutor.h>

#include <algorithm>
#include <chrono>

namespace QZDroplex {

namespace {

// Removal comes before the fade ends: at 1.6 of 2 seconds a square still has a fifth of its
// opacity.
constexpr auto fadeTime = std::chrono::milliseconds(2000);
constexpr auto removalTime = std::chrono::milliseconds(1600);

}

std::shared_ptr<GameScene> GameScene::make(std::shared_ptr<Platform::Clock> clock, std::shared_ptr<RandomSource> random)
{
    // The scene has to be owned by a shared_ptr, or weak_from_this() in spawn() would give an
    // empty pointer and the removals would do nothing.
    return std::shared_ptr<GameScene>(new GameScene(std::move(clock), std::move(random)));
}

GameScene::GameScene(std::shared_ptr<Platform::Clock> clock, std::shared_ptr<RandomSource> random)
    : clock_(std::move(clock))
    , random_(std::move(random))
{
}

void GameScene::spawnSquare(Platform::Point point)
{
    SpriteSquare square;
    square.serial = nextSerial_++;
    square.position = point;
    square.side = random_->below(7) + 6;
    square.color = { 144.0 / 255.0, 95.0 / 255.0, 1.0, 0.6 };
    square.alpha = random_->uniform(0.08, 0.20);
    // Sign and size are drawn apart, so the sideways impulse is -2, -1, 1 or 2 and never 0.
    const double sign = random_->below(2) == 0 ? -1 : 1;
    square.impulseX = sign * (random_->below(2) + 1);
    square.impulseY = random_->below(2) + 1;
    squares_.emplace(square.serial, square);
}

void GameScene::spawn(int count)
{
    for (int index = 0; index < count; ++index)
        spawnSquare({ 240, 290 });
    if (squares_.size() <= maximumSquares)
        return;
    std::size_t toLeave = squares_.size() - maximumSquares;
    const auto now = clock_->now();
    std::weak_ptr<GameScene> weak = weak_from_this();
    for (auto& [serial, square] : squares_) {
        if (toLeave == 0)
            break;
        // Counted down before the check, so squares already leaving use up part of the excess and
        // are not scheduled twice.
        --toLeave;
        if (square.leavingSince)
            continue;
        square.leavingSince = now;
        // The weak pointer keeps a pending removal from holding the scene alive.
        removals_[serial] = clock_->schedule(removalTime, Platform::mainExecutor(), [weak, serial = serial] {
            if (auto scene = weak.lock()) {
                scene->squares_.erase(serial);
                scene->removals_.erase(serial);
            }
        });
    }
}

std::vector<SpriteSquare> GameScene::children() const
{
    std::vector<SpriteSquare> result;
    result.reserve(squares_.size());
    for (const auto& [serial, square] : squares_)
        result.push_back(square);
    return result;
}

double GameScene::currentAlpha(const SpriteSquare& square) const
{
    if (!square.leavingSince)
        return square.alpha;
    const double elapsed = std::chrono::duration<double>(clock_->now() - *square.leavingSince).count();
    const double fade = std::chrono::duration<double>(fadeTime).count();
    return square.alpha * std::max(0.0, 1.0 - elapsed / fade);
}

}
