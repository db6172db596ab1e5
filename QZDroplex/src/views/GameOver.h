#pragma once

#include <QWidget>

#include <memory>

class QPushButton;
class QVariantAnimation;

namespace QZDroplex {

class DroplexModel;
struct Multiplier;

/// The panel laid over the board when the game is lost: the score and level, "Play Again" (space) and "Exit",
/// over black at 0.45 covering the whole field.
class GameOver : public QWidget {
public:
    GameOver(std::shared_ptr<DroplexModel> model, QWidget* parent);

    QPushButton* playAgainButton() const { return playAgain_; }
    QPushButton* exitButton() const { return exit_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<DroplexModel> model_;
    QPushButton* playAgain_ = nullptr;
    QPushButton* exit_ = nullptr;
};

/// The award badge: "<multiplier> x", floating up 100 points and fading out over 1 s once shown; it stays,
/// invisible, until the model drops the award.
class MultiplierBadge : public QWidget {
public:
    MultiplierBadge(const Multiplier& multiplier, QWidget* parent);

    QString text() const { return text_; }
    QFont textFont() const { return font_; }
    QColor textColor() const { return color_; }
    /// 0 at rest, 1 when it has risen and faded.
    double progress() const { return progress_; }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
    double progress_ = 0;
    QVariantAnimation* animation_ = nullptr;
};

}
