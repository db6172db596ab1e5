#pragma once

#include <Platform/Cancellable.h>
#include <Platform/Clock.h>
#include <Platform/Color.h>
#include <Platform/Geometry.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace QZDroplex {

class RandomSource;

/// One translucent square of the scene.
struct SpriteSquare {
    std::uint64_t serial = 0; ///< order of making
    Platform::Point position;
    double side = 0;
    Platform::Color color;
    /// The alpha it was given; a leaving square fades from it to 0 over 2 s.
    double alpha = 0;
    /// The push it was given when made, in both directions 1 or 2 (sideways with either sign).
    double impulseX = 0;
    double impulseY = 0;
    /// When it started to leave; it is removed 1.6 s later.
    std::optional<Platform::Clock::TimePoint> leavingSince;
};

/// The title's scene of small squares, as a model: what is in it and how each looks now. No physics runs
/// here; a view may animate the squares from their impulses. Used on the main executor.
class GameScene final : public std::enable_shared_from_this<GameScene> {
public:
    static constexpr std::size_t maximumSquares = 600;

    static std::shared_ptr<GameScene> make(std::shared_ptr<Platform::Clock> clock, std::shared_ptr<RandomSource> random);

    Platform::Size size() const { return { 460, 460 }; }

    /// Adds one square at `point`: 6 to 12 points wide, alpha 0.08 to 0.20, a random push.
    void spawnSquare(Platform::Point point);
    /// Adds `count` squares at (240, 290) (none for a count below 1); past 600 squares the oldest start to
    /// leave: they fade over 2 s and are removed after 1.6 s. A square already leaving is not sent off again.
    void spawn(int count);

    /// The squares, oldest first.
    std::vector<SpriteSquare> children() const;
    /// The square's alpha at this moment of the scene's clock.
    double currentAlpha(const SpriteSquare& square) const;

private:
    GameScene(std::shared_ptr<Platform::Clock> clock, std::shared_ptr<RandomSource> random);

    std::shared_ptr<Platform::Clock> clock_;
    std::shared_ptr<RandomSource> random_;
    std::map<std::uint64_t, SpriteSquare> squares_;
    std::map<std::uint64_t, Platform::AnyCancellable> removals_;
    std::uint64_t nextSerial_ = 0;
};

}
