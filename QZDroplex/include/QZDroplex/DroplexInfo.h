#pragma once

#include <Platform/Cancellable.h>

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace Platform {
class UserDefaults;
}

namespace QZDroplex {

class DroplexModel;

/// The game's info panel beside the playing field: during a game the score, level, next piece, controls with
/// their tip, "Restart", "Pause"/"Continue" and the sound toggle; after a lost game the score form, the
/// high-score table or the thank-you view; nothing otherwise. The sound toggle reads `defaults` (the standard
/// user defaults when null).
class DroplexInfo : public QWidget {
public:
    enum class Content { none, game, submitScore, thanks, highScores };

    explicit DroplexInfo(std::shared_ptr<DroplexModel> model, std::shared_ptr<Platform::UserDefaults> defaults = nullptr,
        QWidget* parent = nullptr);
    ~DroplexInfo() override;

    Content content() const { return content_; }
    QWidget* contentWidget() const { return contentWidget_; }
    /// The tip shown over the controls (empty when none).
    QString tipText() const;

    QSize sizeHint() const override { return { 280, 460 }; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QWidget* makeGameColumn();

    std::shared_ptr<DroplexModel> model_;
    std::shared_ptr<Platform::UserDefaults> defaults_;
    Content content_ = Content::none;
    QWidget* contentWidget_ = nullptr;
    QLabel* tip_ = nullptr;
    Platform::AnyCancellable stateSub_;
    Platform::AnyCancellable submitSub_;
    Platform::AnyCancellable failedSub_;
    Platform::AnyCancellable scoreSub_;
    Platform::AnyCancellable levelSub_;
    Platform::AnyCancellable nextSub_;
};

/// A bar of three buttons for trying the rules by hand: "Test" (a board whose falling block clears two rows),
/// "Game over", and pause / play.
class DroplexDebug : public QWidget {
public:
    explicit DroplexDebug(std::shared_ptr<DroplexModel> model, QWidget* parent = nullptr);
    ~DroplexDebug() override;

    QPushButton* button(int index) const;
    /// "pause" while running, else "play".
    QString thirdSymbol() const;

private:
    std::shared_ptr<DroplexModel> model_;
    Platform::AnyCancellable stateSub_;
};

}
