/*
 * Turns decoded video frames into pictures and paints them aspect-fitted on black. A frame passes
 * the rate limit in takeFrame, is converted by frameImage and kept at full size in source_;
 * rescale then derives scaled_, the only bitmap that paintEvent draws. A resize repeats just the
 * scaling, so the picture follows the widget without a new frame. Presses that reach the widget
 * move its window, through the platform where it can and through dragOffset_ otherwise.
 */
#include "views/IntroVideoHost.h"

#include "views/QtIntroPlayer.h"

#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace TNLaunchWindow {

namespace {

// Frames closer together than this are dropped (30 a second, with room for a late timestamp).
constexpr qint64 minimumFrameInterval = 30;

}

namespace {

// The conversion can leave the byte range: luma 255 with neutral chroma comes out as 278 and is
// cut to 255.
std::uint8_t clamped(int value)
{
    return std::uint8_t(std::clamp(value, 0, 255));
}

// Planar or semi-planar 4:2:0 YUV (limited range, BT.601) to RGB32.
QImage fromYuv420(const QVideoFrame& frame, bool semiPlanar, bool swapChroma)
{
    const int width = frame.width();
    const int height = frame.height();
    QImage image(width, height, QImage::Format_RGB32);
    // The frame must already be mapped, since its planes can be read only between map and unmap.
    const uchar* luma = frame.bits(0);
    const int lumaStride = frame.bytesPerLine(0);
    const uchar* u = frame.bits(1);
    // Semi-planar frames interleave both chroma channels in plane 1, so v starts one byte after u
    // and each channel advances by 2.
    const uchar* v = semiPlanar ? frame.bits(1) + 1 : frame.bits(2);
    if (swapChroma)
        std::swap(u, v);
    const int chromaStride = frame.bytesPerLine(1);
    const int step = semiPlanar ? 2 : 1;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* lumaLine = luma + y * lumaStride;
        // One chroma sample serves a 2 x 2 block of pixels: (2, 4) and (3, 5) both read column 1
        // of row 2.
        const uchar* uLine = u + (y / 2) * chromaStride;
        const uchar* vLine = v + (y / 2) * (semiPlanar ? chromaStride : frame.bytesPerLine(2));
        for (int x = 0; x < width; ++x) {
            // Fixed-point arithmetic with 256 as one; the added 128 rounds before the shift. With
            // neutral chroma, luma 16 gives 0 and luma 235 gives 255.
            const int c = 298 * (lumaLine[x] - 16);
            const int d = uLine[(x / 2) * step] - 128;
            const int e = vLine[(x / 2) * step] - 128;
            line[x] = qRgb(clamped((c + 409 * e + 128) >> 8), clamped((c - 100 * d - 208 * e + 128) >> 8),
                clamped((c + 516 * d + 128) >> 8));
        }
    }
    return image;
}

}

QImage frameImage(const QVideoFrame& source)
{
    // Qt's own conversion goes through the graphics stack, which is slow on a software X server; the usual
    // decoder formats are converted here on the CPU.
    QVideoFrame frame(source);
    if (!frame.map(QVideoFrame::ReadOnly))
        return {};
    QImage image;
    const auto format = frame.pixelFormat();
    const QImage::Format direct = QVideoFrameFormat::imageFormatFromPixelFormat(format);
    // The QImage built here only wraps the frame's memory, so copy must detach it before unmap.
    if (direct != QImage::Format_Invalid)
        image = QImage(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), direct).copy();
    else if (format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12)
        image = fromYuv420(frame, false, format == QVideoFrameFormat::Format_YV12);
    else if (format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21)
        image = fromYuv420(frame, true, format == QVideoFrameFormat::Format_NV21);
    frame.unmap();
    // Formats without a branch above leave the image null and take Qt's slower conversion.
    return image.isNull() ? source.toImage() : image;
}

QRectF aspectFitted(const QSizeF& imageSize, const QRectF& bounds)
{
    if (imageSize.isEmpty() || bounds.isEmpty())
        return {};
    // A 1920 x 1080 image in 760 x 480 becomes 760 x 427.5, placed 26.25 below the top.
    QSizeF fitted = imageSize.scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRectF(bounds.x() + (bounds.width() - fitted.width()) / 2, bounds.y() + (bounds.height() - fitted.height()) / 2,
        fitted.width(), fitted.height());
}

QImage fittedFrame(const QImage& image, const QSizeF& bounds, qreal pixelRatio)
{
    if (image.width() <= 1 || image.height() <= 1 || bounds.width() <= 1 || bounds.height() <= 1)
        return {};
    const QRectF fitted = aspectFitted(image.size(), QRectF(QPointF(), bounds));
    // The rectangle already has the right ratio, so the scaling only has to hit its rounded pixel
    // size; 760 x 427.5 at ratio 2 gives 1520 x 855.
    QImage scaled = image.scaled(qRound(fitted.width() * pixelRatio), qRound(fitted.height() * pixelRatio),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(pixelRatio);
    return scaled;
}

IntroVideoHost::IntroVideoHost(const std::shared_ptr<QtIntroPlayer>& player, QWidget* parent)
    : QWidget(parent)
    , player_(player)
    , skip_(new QPushButton(QStringLiteral("Skip"), this))
{
    // paintEvent fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    skip_->setFlat(true);
    skip_->setFocusPolicy(Qt::NoFocus);
    skip_->setCursor(Qt::PointingHandCursor);
    QFont font = skip_->font();
    font.setPointSizeF(13);
    font.setWeight(QFont::Medium);
    skip_->setFont(font);
    skip_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; }"));
    connect(skip_, &QPushButton::clicked, this, [this] {
        if (onSkip)
            onSkip();
    });
    if (player) {
        // Both connections end with this host: a host that is gone neither pauses the player nor takes frames.
        connect(&player->sink(), &QVideoSink::videoFrameChanged, this, &IntroVideoHost::takeFrame);
        connect(&player->mediaPlayer(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status != QMediaPlayer::EndOfMedia)
                return;
            if (auto player = player_.lock())
                player->pause();
        });
    }
}

IntroVideoHost::~IntroVideoHost() = default;

void IntroVideoHost::takeFrame(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return;
    // The timer is invalid until the first frame, which therefore passes. It restarts only for
    // accepted frames: of frames at 0, 16 and 33 ms, the one at 16 is dropped.
    if (sinceFrame_.isValid() && sinceFrame_.elapsed() < minimumFrameInterval)
        return;
    sinceFrame_.start();
    showFrame(frameImage(frame));
}

void IntroVideoHost::showFrame(const QImage& image)
{
    if (image.isNull())
        return;
    source_ = image;
    rescale();
}

void IntroVideoHost::rescale()
{
    QImage scaled = fittedFrame(source_, size(), devicePixelRatioF());
    if (scaled.isNull())
        return; // the last bitmap stays
    scaled_ = std::move(scaled);
    // Counts prepared bitmaps, so a resize raises it as well as a new frame.
    ++framesShown_;
    update();
}

void IntroVideoHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (scaled_.isNull())
        return;
    // Fitted again at paint time, because scaled_ can date from an earlier size when rescale kept
    // the old bitmap.
    painter.drawImage(aspectFitted(scaled_.deviceIndependentSize(), rect()), scaled_);
}

void IntroVideoHost::resizeEvent(QResizeEvent*)
{
    // The 62 is the button's height of 32 plus a margin of 30 below it, matching the margin on the
    // left.
    skip_->setGeometry(30, height() - 62, 84, 32);
    if (!source_.isNull())
        rescale();
}

void IntroVideoHost::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Once the platform takes over the move, dragOffset_ stays unset and mouseMoveEvent does
    // nothing. The handle is null while the window has no native counterpart.
    QWidget* top = window();
    if (top->windowHandle() && top->windowHandle()->startSystemMove())
        return;
    dragOffset_ = event->globalPosition().toPoint() - top->pos();
}

void IntroVideoHost::mouseMoveEvent(QMouseEvent* event)
{
    if (dragOffset_ && (event->buttons() & Qt::LeftButton))
        window()->move(event->globalPosition().toPoint() - *dragOffset_);
}

void IntroVideoHost::mouseReleaseEvent(QMouseEvent*)
{
    dragOffset_.reset();
}

}
