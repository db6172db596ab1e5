/*
 * Runs the falling-block game: one repeating timer moves the current block a row at a time and
 * lands it, another counts game time and raises the level. Player moves work on the same current
 * block, which is also an element of the block list, so changing its rectangle changes the board.
 * Landing, row clearing and hard drops all feed the score, and a score change advances the game
 * time as well. Pausing leaves the timers running and makes their callbacks return early. Score
 * submission is a separate coroutine that ends by setting the panel's flags.
 */
#include "QZDroplex/DroplexModel.h"

#include "QZDroplex/GameScene.h"
#include "QZDroplex/RandomSource.h"
#include "QZDroplex/Sounds.h"

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <Platform/Task.h>
#include <Platform/UUID.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace QZDroplex {

namespace {

constexpr int minimumGridWidth = 8;

Platform::Clock::Duration seconds(double value)
{
    return std::chrono::duration_cast<Platform::Clock::Duration>(std::chrono::duration<double>(value));
}

Platform::Rect moved(Platform::Rect rect, double x, double y)
{
    rect.origin = { x, y };
    return rect;
}

}

std::optional<GameState> gameStateFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 4)
        return std::nullopt;
    return static_cast<GameState>(rawValue);
}

// Fills in each dependency left null. The model has to live in a shared_ptr, because timers,
// delayed jobs and submitScore take weak or shared handles to it.
std::shared_ptr<DroplexModel> DroplexModel::make(Dependencies dependencies)
{
    if (!dependencies.clock)
        dependencies.clock = Platform::Clock::system();
    if (!dependencies.random)
        dependencies.random = RandomSource::system();
    if (!dependencies.sounds)
        dependencies.sounds = Sounds::shared();
    return std::shared_ptr<DroplexModel>(new DroplexModel(std::move(dependencies)));
}

DroplexModel::DroplexModel(Dependencies dependencies)
    : hits(*this, 1)
    , cellSize(*this, 25.0)
    , gridWidth(*this, 18)
    , gridHeight(*this, 12)
    , showButtons(*this, true)
    , state(*this, GameState::hidden)
    , showSubmitScore(*this, true)
    , submittingScore(*this, false)
    , submittingScoreFailed(*this, false)
    , scores(*this, {})
    , pieces(*this, {})
    , currentPiece(*this, nullptr)
    , score(*this, 0)
    , nextPiece(*this, nullptr)
    , multipliers(*this, {})
    , level(*this, 1)
    , dependencies_(std::move(dependencies))
{
}

DroplexModel::~DroplexModel() = default;

void DroplexModel::setGridSize(int width, int height)
{
    // New blocks start at columns 4 to width - 4 and are up to 4 wide: at 18 columns the last
    // start is 14, and 14 + 4 just fits. Below 8 that range would be empty.
    gridWidth = std::max(width, minimumGridWidth);
    gridHeight = height;
}

void DroplexModel::setScore(std::int64_t value)
{
    score = value;
    // While the game runs, a score change counts as one unit of game time too, so time is not
    // purely seconds.
    tick();
}

void DroplexModel::afterDelay(double delay, std::function<void(DroplexModel&)> job)
{
    const std::uint64_t key = nextDelayed_++;
    // The job holds the model strongly, so it still runs after every other owner has let go; the
    // entry in delayed_ is erased once it has run.
    delayed_[key] = dependencies_.clock->schedule(seconds(delay), Platform::mainExecutor(),
        [self = shared_from_this(), key, job = std::move(job)] {
            job(*self);
            self->delayed_.erase(key);
        });
}

void DroplexModel::hit()
{
    hits = hits.value() + 1;
    // Subtracts from the value found then instead of restoring a saved one, so overlapping hits
    // add up: two in quick succession go 1, 2, 3 and return to 1.
    afterDelay(0.2, [](DroplexModel& model) { model.hits = model.hits.value() - 1; });
}

void DroplexModel::exit()
{
    switch (state.value()) {
    case GameState::running:
        stopGame();
        break;
    case GameState::gameOver:
        exitGame();
        break;
    default:
        if (exitAction)
            exitAction();
    }
}

void DroplexModel::exitGame()
{
    // Hidden comes first so that the tick inside setScore(0) returns at once.
    state = GameState::hidden;
    setScore(0);
    time = 0;
    pieces = {};
    currentPiece = nullptr;
    nextPiece = nullptr;
    timerSub_.cancel();
    timeSub_.cancel();
}

void DroplexModel::startGame()
{
    if (state.value() == GameState::running)
        return;
    showSubmitScore = true;
    submittingScoreFailed = false;
    state = GameState::running;
    // This call ticks with the previous game's time and may even raise level and speed, so the
    // resets of time, level and speed have to come after it.
    setScore(0);
    time = 0;
    level = 1;
    nextSpeedIncrease = 45;
    speed = 0.3;
    pieces = {};
    // With no next block waiting, the first call only draws one; the second puts it on the board
    // as the current block and draws its successor.
    addPiece();
    addPiece();
    startTimers();
}

void DroplexModel::startTimers()
{
    std::weak_ptr<DroplexModel> weak = weak_from_this();
    Platform::Executor& main = Platform::mainExecutor();
    // The interval is fixed when scheduled, so a new speed takes effect only by calling
    // startTimers again. The weak handle keeps the timers from holding the model alive.
    timerSub_ = dependencies_.clock->scheduleRepeating(seconds(speed), main, [weak] {
        if (auto model = weak.lock())
            model->step();
    });
    timeSub_ = dependencies_.clock->scheduleRepeating(seconds(1.0), main, [weak] {
        if (auto model = weak.lock())
            model->tick();
    });
}

void DroplexModel::tick()
{
    if (state.value() != GameState::running)
        return;
    time += 1;
    // The first rise comes when time reaches 46. Speed is the number of seconds between steps and
    // changes at levels 1 to 11; from level 12 on only the level goes up.
    if (time > nextSpeedIncrease) {
        if (level.value() <= 11) {
            speed += speedIncrement;
            startTimers();
        }
        nextSpeedIncrease += speedIncrementsEvery;
        level = level.value() + 1;
    }
}

void DroplexModel::stopGame()
{
    state = GameState::gameOver;
    currentPiece = nullptr;
    nextPiece = nullptr;
    timerSub_.cancel();
    timeSub_.cancel();
    multipliers = {};
}

// The block itself is in the list and has to be left out by id, or it would block its own moves.
// Board edges are not tested here; callers do that.
bool DroplexModel::isBlocked(const GComponent& piece, const Platform::Rect& rect) const
{
    Pieces others;
    for (const auto& other : Board::nonEmpty(pieces.value()))
        if (other->id != piece.id)
            others.push_back(other);
    return Board::overlaps(others, rect);
}

void DroplexModel::land(GComponent& piece, bool checkAboveBoard)
{
    // One point per cell: a 4 by 2 block gives 8.
    setScore(score.value() + piece.cellWidth() * piece.cellHeight());
    currentPiece = nullptr;
    if (dependencies_.sounds)
        dependencies_.sounds->playLandPiece();
    piece.landed = true;
    // Only a block stopped by another block is checked; if it covers row -1, just above the board,
    // the game ends.
    if (checkAboveBoard && spans(piece.rect.value(), -1))
        stopGame();
}

void DroplexModel::step()
{
    // After a hard drop the block rests until the 0.2 s job clears movingDown; the next step then
    // lands it.
    if (movingDown || state.value() == GameState::paused)
        return;
    if (auto piece = currentPiece.value()) {
        const Platform::Rect rect = piece->rect.value();
        if (piece->bottom() < gridHeight.value()) {
            const Platform::Rect below = moved(rect, rect.origin.x, rect.origin.y + 1);
            if (isBlocked(*piece, below))
                land(*piece, true);
            else
                piece->rect = below;
        } else {
            land(*piece, false);
        }
    } else {
        addPiece();
    }
    // Also reached when landing has just ended the game: the points are still added, but the tick
    // in setScore does nothing by then.
    clearFullRows();
}

void DroplexModel::addPiece()
{
    if (auto next = nextPiece.value()) {
        Pieces all = pieces.value();
        all.push_back(next);
        pieces = std::move(all);
        currentPiece = next;
    }
    nextPiece = GComponent::random(gridWidth.value(), *dependencies_.random);
}

void DroplexModel::clearFullRows()
{
    double cleared = 0;
    const Pieces all = pieces.value();
    // Only a removal changes which blocks are landed and not empty, so the scan narrows the list once per
    // removal instead of walking every block of a long game for every row.
    Pieces landed = Board::landed(all);
    // After a removal the row index stays, because the rows above have moved down into it and it
    // may be full again.
    for (int row = gridHeight.value() - 1; row >= 0;) {
        if (Board::coveredCells(Board::covering(landed, row)) == gridWidth.value()) {
            cleared += 1;
            Board::removeRow(all, row);
            landed = Board::landed(landed);
        } else {
            --row;
        }
    }
    if (cleared <= 0)
        return;
    const std::size_t remaining = Board::landed(all).size();
    const double f = remaining == 0 ? 10.0 : 1.0;
    // For one row at level 1 this is 0.1 + 1.3 = 1.4, giving 350 points; if no landed block is
    // left the level part counts tenfold, 1.0 + 1.3 = 2.3, giving 575.
    const double m = f * (level.value() / 10.0) + (1.0 + 3.0 * (cleared / 10.0));
    const auto points = static_cast<std::int64_t>((cleared * 250.0) * m);
    multipliers = { Multiplier { Platform::UUID::random().uuidString(), m, remaining == 0 } };
    setScore(score.value() + points);
    if (dependencies_.sounds)
        dependencies_.sounds->playCompleteRow();
}

void DroplexModel::togglePause()
{
    if (state.value() == GameState::running)
        pause();
    else
        resume();
}

void DroplexModel::pause()
{
    if (state.value() == GameState::running)
        state = GameState::paused;
}

void DroplexModel::resume()
{
    if (state.value() == GameState::paused)
        state = GameState::running;
}

void DroplexModel::moveLeft()
{
    auto piece = currentPiece.value();
    if (state.value() != GameState::running || !piece)
        return;
    const Platform::Rect rect = piece->rect.value();
    const double x = std::max(rect.origin.x - 1, 0.0);
    const Platform::Rect target = moved(rect, x, rect.origin.y);
    if (!isBlocked(*piece, target))
        piece->rect = target;
}

void DroplexModel::moveRight()
{
    auto piece = currentPiece.value();
    if (state.value() != GameState::running || !piece)
        return;
    const Platform::Rect rect = piece->rect.value();
    // Keeps the right edge on the board: a block 3 wide stops at column 15 of 18.
    const double x = std::min(rect.origin.x + 1, gridWidth.value() - rect.size.width);
    const Platform::Rect target = moved(rect, x, rect.origin.y);
    if (!isBlocked(*piece, target))
        piece->rect = target;
}

void DroplexModel::rotate()
{
    auto piece = currentPiece.value();
    if (state.value() != GameState::running || !piece)
        return;
    const Platform::Rect turned = rotated(piece->rect.value());
    double x = turned.origin.x <= 0 ? 0 : turned.origin.x;
    // A turn near the side is pushed back in: a 1 by 4 block in column 17 of 18 becomes 4 by 1 at
    // column 14. Too little room below is refused instead, as the top row is kept.
    x = std::min(x, gridWidth.value() - turned.size.width);
    if (std::floor(turned.origin.y + turned.size.height) > gridHeight.value())
        return;
    const Platform::Rect target = moved(turned, x, turned.origin.y);
    if (isBlocked(*piece, target))
        return;
    if (dependencies_.sounds)
        dependencies_.sounds->playRotatePiece();
    piece->rect = target;
}

void DroplexModel::moveDown()
{
    auto piece = currentPiece.value();
    if (state.value() != GameState::running || !piece)
        return;
    Platform::Rect rect = piece->rect.value();
    std::int64_t bonus = 0;
    // Searches downwards on a copy and sets the block once at the end, 5 points a row. A block 2
    // high at row 3 of an empty 12-row board stops at row 10: 7 rows, 35 points.
    for (;;) {
        if (isBlocked(*piece, moved(rect, rect.origin.x, rect.origin.y + 1)))
            break;
        if (gridHeight.value() <= std::floor(rect.origin.y + rect.size.height))
            break;
        bonus += 5;
        rect.origin.y += 1;
    }
    afterDelay(0.2, [bonus](DroplexModel& model) {
        model.movingDown = false;
        model.setScore(model.score.value() + bonus);
    });
    // Holds back step only; the block has not landed yet and can still be moved sideways or
    // turned.
    movingDown = true;
    piece->rect = rect;
}

double DroplexModel::boardOffsetX(const Platform::Size& size) const
{
    // Half the space left over: 460 wide with 18 columns of 25 leaves 10, so the offset is 5.
    // Negative when the board is larger than the view.
    return (size.width - gridWidth.value() * cellSize.value()) * 0.5;
}

double DroplexModel::boardOffsetY(const Platform::Size& size) const
{
    return (size.height - gridHeight.value() * cellSize.value()) * 0.5;
}

std::shared_ptr<GameScene> DroplexModel::scene()
{
    if (!scene_)
        scene_ = GameScene::make(dependencies_.clock, dependencies_.random);
    return scene_;
}

// Without a score it only fetches the list. With one it saves first, and a failed save skips the
// list.
Platform::Task<void> DroplexModel::submitScore(std::optional<Score> score)
{
    auto self = shared_from_this(); // a late result still reaches the model
    // The published fields below are changed on the main executor only.
    co_await Platform::resumeOn(Platform::mainExecutor());
    submittingScore = true;
    showSubmitScore = false;
    std::optional<std::vector<HighScore>> items;
    try {
        if (score) {
            AppStorageSaveRequest save { storageCompanyId(), AppStorageOperation::save, Platform::UUID::random().uuidString(),
                "droplexScore", highScoreKey(score->score), storageClientKey(), { score->name, score->score } };
            if (!co_await saveHighScore(std::move(save)))
                throw HighScoreError();
        }
        AppStorageListRequest list { storageCompanyId(), AppStorageOperation::list, "droplexScore", 10, true, storageClientKey() };
        // The reply's "success" is not consulted: its items are shown whatever it says.
        items = (co_await listHighScores(std::move(list))).items;
    } catch (...) {
        // Every failure ends the same way, without a message: the panel shows its thank-you view.
    }
    // Tests whether a reply arrived, not whether it has entries: an empty list still counts as
    // success.
    if (items)
        receiveHighScores(*items);
    else
        highScoreSubmissionFailed();
}

void DroplexModel::receiveHighScores(const std::vector<HighScore>& items)
{
    std::vector<Score> received;
    // Keeps the order of the reply; nothing is sorted here.
    for (const auto& item : items)
        received.push_back(Score { Platform::UUID::random(), item.body.name, item.body.score });
    scores = std::move(received);
    submittingScore = false;
    showSubmitScore = false;
}

void DroplexModel::highScoreSubmissionFailed()
{
    // Stays set until startGame clears it; scores already held are kept.
    submittingScoreFailed = true;
    submittingScore = false;
    showSubmitScore = false;
}

}
