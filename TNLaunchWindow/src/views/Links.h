#pragma once

#include "TNLaunchWindow/LaunchRules.h"

#include <Platform/Cancellable.h>

#include <QAbstractButton>
#include <QPainterPath>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QVariantAnimation;

namespace QZDroplex {
class DroplexModel;
}

namespace TNLaunchWindow {

class CopiedState;
class TNLaunchModel;

/// Sets where `content` takes clicks (its mask) and the same region on its container, so that clicks
/// elsewhere reach the views under both (the game's title under the links and the version label).
void takeClicksOnlyIn(QWidget& content, const QRegion& region);

/// A link of the launch view: a symbol and a bold title in a 140 x 28 frame that grows to 1.1 while hovered
/// (0.2 s, linear). With a border pulse (the store link) a trail runs round its border, 2 outside the frame,
/// repainted at 60 frames a second while the link is shown and its window exposed.
class LinkButton final : public QAbstractButton {
public:
    static constexpr QSizeF frameSize { 140, 28 };

    LinkButton(const QString& symbol, const QString& title, bool borderPulse, QWidget* parent = nullptr);

    /// The size the link is laid out at (room for the hover scale and the trail) for a container scale.
    static QSize laidOutSize(qreal scale);
    void setOuterScale(qreal scale);
    qreal hoverScale() const { return hover_; }
    bool isPulsing() const { return timer_.isActive(); }
    /// The seconds since 2001 the trail's phase is read from (the system's time unless replaced).
    void setTimeSource(std::function<double()> source) { now_ = std::move(source); }
    /// The rectangle the trail is repainted in, in the link's coordinates.
    QRect pulseRect() const;
    /// Paints one frame of the trail for `phase` (the benchmark's entry).
    void paintPulse(QPainter& painter, double phase);

    QSize sizeHint() const override { return laidOutSize(outerScale_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void hoverTo(qreal scale);
    void tick();
    QRectF frameRect() const;

    QString symbol_;
    bool borderPulse_;
    qreal outerScale_ = 1;
    qreal hover_ = 1;
    QVariantAnimation* hoverAnimation_;
    QTimer timer_;
    BorderPulse pulse_;
    std::function<double()> now_ = &BorderPulse::secondsSinceReferenceDate;
    // The outline the trail runs on, made when the size changes, with its length.
    QPainterPath outline_;
    qreal outlineLength_ = 0;
};

/// The 2 x 2 links under the game's title: "Manual", "Zelvo Store", "Forum", "YouTube", 15 apart, sinking
/// 15 with every hit below 110 under the pane's centre. The three web links read their addresses when the
/// links are made; the store calls the host's showMarketPlace when set.
class Links final : public QWidget {
public:
    Links(std::shared_ptr<TNLaunchModel> model, std::shared_ptr<QZDroplex::DroplexModel> droplex, QWidget* parent);

    LinkButton* link(int index) const { return links_[index]; }
    /// hits x 15 + 110.
    qreal offset() const;
    qreal scale() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::shared_ptr<TNLaunchModel> model_;
    std::shared_ptr<QZDroplex::DroplexModel> droplex_;
    LinkButton* links_[4];
    Platform::AnyCancellable hitsSub_;
};

/// "Version <short> (<build>)" in white at 0.3, 10 under the pane's centre. A click puts exactly that text on
/// the clipboard as plain text and shows "copied" for a second.
class AppVersion final : public QWidget {
public:
    AppVersion(const QString& text, std::shared_ptr<CopiedState> copied, QWidget* parent);

    QLabel* label() const { return label_; }
    QLabel* copiedLabel() const { return copied_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void showCopied(bool shown);

    std::shared_ptr<CopiedState> state_;
    QLabel* label_;
    QLabel* copied_;
    QVariantAnimation* copiedAnimation_;
    qreal copiedShown_ = 0;
    Platform::AnyCancellable clickedSub_;
};

}
