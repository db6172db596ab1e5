#pragma once

#include "views/JobRelay.h"

#include <Platform/Cancellable.h>

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace Platform {
class UserDefaults;
}

namespace QZDroplex {

class DroplexModel;

enum class HUDTipText { none, moveLeft, moveRight, moveDown, rotate };

/// The verbatim tip of a control ("Move Left (⬅)", ...); empty for none.
QString hudTip(HUDTipText tip);

/// A plate of the head-up display: text over black at 0.3, the whole at opacity 0.7.
class HUDPlate : public QWidget {
public:
    explicit HUDPlate(QWidget* parent);
    void setText(const QString& text);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

/// A symbol button with its own key (no modifiers), reporting the pointer entering and leaving. Takes no focus.
class GameButton : public QPushButton {
public:
    GameButton(const QString& symbol, Qt::Key key, std::function<void()> action, QWidget* parent);
    std::function<void(bool entered)> onHover;
    QString symbolName() const { return symbol_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbol_;
};

/// The four on-screen controls with the arrow keys, at opacity 0.45 while the model shows buttons and 0
/// otherwise (still in place: keys and hovering keep working). Hovering sets the tip through `onTip`.
class HUDControls : public QWidget {
public:
    HUDControls(std::shared_ptr<DroplexModel> model, std::function<void(HUDTipText)> onTip, QWidget* parent);
    double opacity() const;
    GameButton* button(int index) const { return buttons_[index]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<DroplexModel> model_;
    GameButton* buttons_[4] {};
    Platform::AnyCancellable showSub_;
};

/// "Pause" / "Continue" with the space key.
class HUDPauseResume : public QPushButton {
public:
    HUDPauseResume(std::shared_ptr<DroplexModel> model, QWidget* parent);

private:
    std::shared_ptr<DroplexModel> model_;
    Platform::AnyCancellable stateSub_;
};

/// The sound toggle over the user default "DroplexPlaySounds" (on unless a stored false), following changes
/// made elsewhere.
class PlaySounds : public QPushButton {
public:
    PlaySounds(std::shared_ptr<Platform::UserDefaults> defaults, QWidget* parent);
    bool playSounds() const { return on_; }

private:
    void showSetting(bool on);

    std::shared_ptr<Platform::UserDefaults> defaults_;
    bool on_ = true;
    JobRelay* relay_;
    Platform::AnyCancellable sub_;
};

}
