#pragma once

#include "QZDroplex/GComponent.h"
#include "QZDroplex/HighScores.h"

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>
#include <Platform/Geometry.h>
#include <Platform/Published.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QZDroplex {

class GameScene;
class RandomSource;

enum class GameState : int { hidden = 0, running = 1, paused = 2, gameOver = 3, highScores = 4 };

/// Absent outside 0 to 4.
std::optional<GameState> gameStateFromRawValue(int rawValue);

/// The latest award for cleared rows, shown as a floating badge.
struct Multiplier {
    std::string id;
    double multiplier = 1;
    /// The clearing left no landed block on the board.
    bool superMultiplier = false;
};

/// The three game sounds the model asks for; the player's sound setting is the sounds' business.
class GameSounds {
public:
    virtual ~GameSounds() = default;
    virtual void playLandPiece() = 0;
    virtual void playCompleteRow() = 0;
    virtual void playRotatePiece() = 0;
};

/// The state and rules of the falling-blocks game. Used on the main executor only: its operations are called
/// there, its timers and delayed completions run there, and its published fields change only there. Timers
/// hold the model weakly; the delayed completions of hit() and moveDown() keep it alive until they have run.
class DroplexModel final : public Platform::ObservableObject, public std::enable_shared_from_this<DroplexModel> {
public:
    struct Dependencies {
        std::shared_ptr<Platform::Clock> clock; ///< the system clock when absent
        std::shared_ptr<RandomSource> random; ///< the system's source when absent
        std::shared_ptr<GameSounds> sounds; ///< Sounds::shared() when absent
    };

    static std::shared_ptr<DroplexModel> make(Dependencies dependencies = {});
    ~DroplexModel();

    Platform::Published<int> hits;
    Platform::Published<double> cellSize;
    /// Written by the game view through setGridSize.
    Platform::Published<int> gridWidth;
    Platform::Published<int> gridHeight;
    Platform::Published<bool> showButtons;
    Platform::Published<GameState> state;
    Platform::Published<bool> showSubmitScore;
    Platform::Published<bool> submittingScore;
    Platform::Published<bool> submittingScoreFailed;
    /// The high-score list last received, in the order of the reply.
    Platform::Published<std::vector<Score>> scores;
    /// Every block of the game, in the order each became the falling block.
    Platform::Published<Pieces> pieces;
    Platform::Published<std::shared_ptr<GComponent>> currentPiece;
    /// Write through setScore, which advances the game clock as every score change does.
    Platform::Published<std::int64_t> score;
    Platform::Published<std::shared_ptr<GComponent>> nextPiece;
    std::int64_t time = 0;
    std::int64_t nextSpeedIncrease = 45;
    double speed = 0.3;
    std::int64_t speedIncrementsEvery = 45;
    double speedIncrement = -0.015;
    bool movingDown = false;
    Platform::Published<std::vector<Multiplier>> multipliers;
    Platform::Published<int> level;

    std::function<void()> exitAction;
    std::function<void()> tripleClickAction;

    /// The board size the view fits; a width under 8 columns is raised to 8 (a new block needs 8).
    void setGridSize(int width, int height);
    /// `score` <- value, then tick().
    void setScore(std::int64_t value);

    void hit();
    void exit();
    void exitGame();
    void startGame();
    void startTimers();
    void tick();
    void stopGame();
    void step();
    void addPiece();
    void clearFullRows();
    void togglePause();
    void pause();
    void resume();
    void moveLeft();
    void moveRight();
    void moveDown();
    void rotate();
    double boardOffsetX(const Platform::Size& size) const;
    double boardOffsetY(const Platform::Size& size) const;

    /// The title's scene of squares, made on first use (460 x 460) and kept.
    std::shared_ptr<GameScene> scene();

    /// Saves `score` (when given) at the high-score service, then loads the list; never fails: the flags and
    /// `scores` tell the outcome (Listed, or Failed with `scores` kept). Runs on the main executor, the
    /// exchanges on threads of their own; neither is cancelled when a game starts or the window closes.
    Platform::Task<void> submitScore(std::optional<Score> score);
    void receiveHighScores(const std::vector<HighScore>& items);
    void highScoreSubmissionFailed();

    /// True while the step and clock timers exist.
    bool hasTimers() const { return static_cast<bool>(timerSub_); }

private:
    explicit DroplexModel(Dependencies dependencies);
    bool isBlocked(const GComponent& piece, const Platform::Rect& rect) const;
    void land(GComponent& piece, bool checkAboveBoard);
    void afterDelay(double seconds, std::function<void(DroplexModel&)> job);

    Dependencies dependencies_;
    Platform::AnyCancellable timerSub_;
    Platform::AnyCancellable timeSub_;
    std::map<std::uint64_t, Platform::AnyCancellable> delayed_;
    std::shared_ptr<GameScene> scene_;
    std::uint64_t nextDelayed_ = 0;
};

}
