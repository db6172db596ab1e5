#pragma once

#include <Platform/Cancellable.h>

#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QVariantAnimation;

namespace QZDroplex {

class AppTitle;
class BoardLayer;
class BouncyView;
class DroplexModel;
class GameOver;
class MultiplierBadge;
class Sounds;

/// The game's playing field: the title art over the backdrop while no game runs (five clicks start one), the
/// board with its blocks, side bars and multiplier badges while one does, and the game-over panel over it when
/// it is lost. Writes the board size that fits into the model when the board appears. The model must change on
/// this widget's thread only. The title's notes come from `sounds` (the shared sounds when null).
class Droplex : public QWidget {
public:
    explicit Droplex(std::shared_ptr<DroplexModel> model, std::shared_ptr<Sounds> sounds = nullptr, QWidget* parent = nullptr);
    ~Droplex() override;

    // The parts that exist now (null when absent), for the hosting view and tests.
    BouncyView* titleContainer() const { return title_; }
    AppTitle* title() const;
    QWidget* spriteArea() const { return sprites_; }
    BoardLayer* boardLayer() const { return board_; }
    GameOver* gameOverPanel() const { return gameOver_; }
    const std::map<std::string, MultiplierBadge*>& badges() const { return badges_; }
    /// The backdrop gradient's scale and opacity: 1 at the title, 0 during a game (animated between).
    double backdrop() const { return backdrop_; }

    QSize sizeHint() const override { return { 460, 460 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void stateChanged(int state);
    void multipliersChanged();
    void titleClicked();
    void layoutChildren();
    void restack();

    std::shared_ptr<DroplexModel> model_;
    std::shared_ptr<Sounds> sounds_;
    BouncyView* title_ = nullptr;
    QWidget* sprites_ = nullptr;
    BoardLayer* board_ = nullptr;
    GameOver* gameOver_ = nullptr;
    std::map<std::string, MultiplierBadge*> badges_;
    double backdrop_ = 1;
    QVariantAnimation* backdropAnimation_ = nullptr;
    std::unique_ptr<class TitleClicks> clicks_;
    Platform::AnyCancellable stateSub_;
    Platform::AnyCancellable multipliersSub_;
    Platform::AnyCancellable cellSub_;
};

}
