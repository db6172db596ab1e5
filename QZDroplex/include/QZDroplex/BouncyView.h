#pragma once

#include <Platform/Cancellable.h>

#include <QWidget>

#include <functional>
#include <memory>

class QVariantAnimation;

namespace QZDroplex {

class DroplexModel;

/// A container that holds its content only while the game is hidden (the content is made when the game
/// returns to the title and destroyed when a game starts) and bounces with the game's `hits`: the content is
/// scaled about the centre by 1 + (hits - 1) x 0.1 under the game's spring. The content fills the container
/// scaled, placed by `alignment`.
class BouncyView : public QWidget {
public:
    using Content = std::function<QWidget*(QWidget* parent)>;

    BouncyView(std::shared_ptr<DroplexModel> model, Content content, Qt::Alignment alignment = Qt::AlignCenter,
        QWidget* parent = nullptr);
    ~BouncyView() override;

    /// The content while the game is hidden, else null.
    QWidget* content() const { return content_; }
    /// `hits` as the spring has carried it so far (1 at rest).
    double animatedHits() const { return animatedHits_; }
    /// 1 + (animatedHits - 1) x 0.1.
    double scale() const { return 1 + (animatedHits_ - 1) * 0.1; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setShown(bool shown);
    void bounceTo(int hits);
    void layoutContent();

    std::shared_ptr<DroplexModel> model_;
    Content makeContent_;
    Qt::Alignment alignment_;
    QWidget* content_ = nullptr;
    double animatedHits_ = 1;
    QVariantAnimation* spring_ = nullptr;
    Platform::AnyCancellable stateSub_;
    Platform::AnyCancellable hitsSub_;
};

}
