#pragma once

#include "TNLaunchWindow/IntroModel.h"

#include <Platform/Cancellable.h>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSvgRenderer;
class QVariantAnimation;

namespace TNLaunchWindow {

class IntroVideoHost;
class TNLaunchModel;

/// Text wrapped at its width, never cut: its height follows its width, with 5 between lines.
class WrappedText final : public QWidget {
public:
    static constexpr qreal lineSpacing = 5;

    WrappedText(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

/// The step area: the step's heading, its text and, on the welcome step, its button, always in dark colours.
class IntroStepView final : public QWidget {
public:
    static constexpr int bandHeight = 280;
    static constexpr int bodyWidth = 500;

    IntroStepView(const IntroStep& step, std::function<void()> continueAction, QWidget* parent = nullptr);

    const IntroStep& step() const { return step_; }
    QLabel* heading() const { return heading_; }
    WrappedText* body() const { return body_; }
    QPushButton* button() const { return button_; }
    /// Hides the heading, text and button (Continue does, as the onboarding goes).
    void hideContent();
    bool contentShown() const { return contentShown_; }

private:
    IntroStep step_;
    QLabel* heading_ = nullptr;
    WrappedText* body_ = nullptr;
    QPushButton* button_ = nullptr;
    bool contentShown_ = true;
};

/// The onboarding: the background picture, the veil, the logo and the intro video, with the current step's
/// area over their lower part. The picture area is 760 x 480, centred (the launch window shows its middle
/// 460). Each step change animates veil, logo and video together over 0.5 s and cross-fades the step areas.
/// The player plays while the view is shown and pauses when it is hidden.
class IntroView final : public QWidget {
public:
    static constexpr qreal logoScale = 0.534;
    static constexpr qreal logoOffsetX = 0.905;
    static constexpr qreal logoOffsetY = -11.941;
    static constexpr qreal logoRaise = 110;
    static constexpr int animationMilliseconds = 500;

    IntroView(std::shared_ptr<TNLaunchModel> launchModel, std::shared_ptr<IntroModel> model, QWidget* parent = nullptr);
    ~IntroView() override;

    QSize sizeHint() const override { return { 760, 460 }; }

    const std::shared_ptr<IntroModel>& model() const { return model_; }
    IntroVideoHost* videoHost() const { return video_; }
    IntroStepView* stepView() const { return step_; }
    /// The picture area, 760 x 480 about the view's centre.
    QRectF pictureRect() const;
    QRectF logoRect() const;
    qreal veilOpacity() const { return current_.veil; }
    qreal videoOpacity() const { return current_.video; }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Look {
        qreal veil = 0;
        qreal raise = 0;
        qreal video = 1;
    };
    static Look lookOf(const IntroStep& step);
    IntroStepView* makeStepView(const IntroStep& step);
    void apply(const Look& look);
    void placeSteps();

    std::shared_ptr<TNLaunchModel> launchModel_;
    std::shared_ptr<IntroModel> model_;
    QImage background_;
    std::unique_ptr<QSvgRenderer> logo_;
    IntroVideoHost* video_;
    IntroStepView* step_ = nullptr;
    QPointer<IntroStepView> leaving_;
    QVariantAnimation* animation_;
    Look from_, to_, current_;
    Platform::AnyCancellable stepSub_;
};

}
