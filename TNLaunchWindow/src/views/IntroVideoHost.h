#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QVideoFrame;

namespace TNLaunchWindow {

class QtIntroPlayer;

/// The frame's picture (RGB), empty when it cannot be read.
QImage frameImage(const QVideoFrame& frame);

/// The largest rectangle of `imageSize`'s aspect ratio inside `bounds`, centred.
QRectF aspectFitted(const QSizeF& imageSize, const QRectF& bounds);

/// `image` scaled to the device pixels of its aspect-fitted rectangle in `bounds` at `pixelRatio`; null for
/// an image or bounds of a side of 1 or less.
QImage fittedFrame(const QImage& image, const QSizeF& bounds, qreal pixelRatio);

/// Shows the intro video's frames aspect-fitted on black, with "Skip" in its lower-left corner. Frames come
/// from the player's video sink, at most 30 a second, each scaled once to the pixels it is shown at; invalid
/// frames are ignored, so the last one stays when the video ends. Nothing runs while no frame arrives. A press
/// outside Skip moves the window. Holds the player weakly.
class IntroVideoHost final : public QWidget {
public:
    explicit IntroVideoHost(const std::shared_ptr<QtIntroPlayer>& player, QWidget* parent = nullptr);
    ~IntroVideoHost() override;

    std::function<void()> onSkip;

    QPushButton* skipButton() const { return skip_; }
    /// Shows `image` as the current frame (the sink's frames arrive here).
    void showFrame(const QImage& image);
    /// The bitmap painted now, in device pixels (null before the first frame).
    const QImage& shownFrame() const { return scaled_; }
    std::uint64_t framesShown() const { return framesShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void takeFrame(const QVideoFrame& frame);
    void rescale();

    std::weak_ptr<QtIntroPlayer> player_;
    QPushButton* skip_;
    QImage source_;
    QImage scaled_;
    QElapsedTimer sinceFrame_;
    std::uint64_t framesShown_ = 0;
    // Where the platform does not move windows itself: the pointer's offset from the window while dragging.
    std::optional<QPoint> dragOffset_;
};

}
