#pragma once

#include "TNLaunchWindow/TNLaunchWindowController.h"

#include <Platform/Cancellable.h>

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace TNLaunchWindow {

class IntroView;
class LaunchView;

/// The close button over the window's top-left corner: the game's exit() (which ends a running game, hides a
/// finished one and otherwise asks the host to close the window), also on Escape. Dimmed while a game is on.
class CloseButton final : public QAbstractButton {
public:
    CloseButton(std::shared_ptr<QZDroplex::DroplexModel> model, QWidget* parent);
    qreal shownOpacity() const;
    QSize sizeHint() const override { return { 36, 36 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<QZDroplex::DroplexModel> model_;
    Platform::AnyCancellable stateSub_;
};

/// The window's content: the onboarding (light) until it has ended once, else the launch view (dark); the close
/// button over both, and everything cut to a rounded rectangle of radius 15 on the translucent window.
class RootView final : public QWidget {
public:
    static constexpr qreal cornerRadius = 15;

    RootView(TNLaunchWindowController& controller, std::shared_ptr<TNLaunchModel> model, QWidget* parent);
    ~RootView() override;

    QSize sizeHint() const override { return { 760, 460 }; }
    IntroView* introView() const;
    LaunchView* launchView() const { return launch_; }
    CloseButton* closeButton() const { return close_; }
    bool showsOnboarding() const { return onboarding_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh(bool onboarding, bool animated);
    void place();

    TNLaunchWindowController& controller_;
    std::shared_ptr<TNLaunchModel> model_;
    QPointer<IntroView> intro_;
    LaunchView* launch_ = nullptr;
    CloseButton* close_;
    QWidget* corners_;
    bool onboarding_ = false;
    Platform::AnyCancellable showSub_;
};

/// The launch window: frameless and translucent, dark whatever the desktop's setting, moved by dragging its
/// background. Control-W asks the game to exit; closing it ends any game.
class TNLaunchWindow final : public QWidget {
public:
    explicit TNLaunchWindow(TNLaunchWindowController& controller);
    ~TNLaunchWindow() override;

    RootView* rootView() const { return root_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TNLaunchWindowController& controller_;
    RootView* root_;
    std::optional<QPoint> dragOffset_;
};

}
