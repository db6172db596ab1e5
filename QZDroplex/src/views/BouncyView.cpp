/*
 * Shows a content widget only while the game state is hidden, and scales it with a spring that
 * follows the model's hit count. State changes go through setShown(), which builds or drops the
 * content; hit changes go through bounceTo(), whose animation writes `animatedHits_` and lays the
 * content out again at each step.
 */
#include "QZDroplex/BouncyView.h"

#include "views/Animations.h"

#include <QZDroplex/DroplexModel.h>

#include <QVariantAnimation>

namespace QZDroplex {

BouncyView::BouncyView(std::shared_ptr<DroplexModel> model, Content content, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , makeContent_(std::move(content))
    , alignment_(alignment)
    , animatedHits_(model_->hits.value())
    , spring_(new QVariantAnimation(this))
{
    spring_->setDuration(Spring::durationMs);
    spring_->setEasingCurve(Spring::easingCurve());
    connect(spring_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        animatedHits_ = value.toDouble();
        layoutContent();
        if (content_)
            content_->update();
    });
    stateSub_ = model_->state.sink([this](GameState state) { setShown(state == GameState::hidden); });
    hitsSub_ = model_->hits.sink([this](int hits) { bounceTo(hits); });
}

BouncyView::~BouncyView() = default;

QSize BouncyView::sizeHint() const
{
    return content_ ? content_->sizeHint() : QSize(0, 0);
}

void BouncyView::setShown(bool shown)
{
    if (shown == (content_ != nullptr))
        return;
    if (shown) {
        content_ = makeContent_(this);
        layoutContent();
        content_->show();
    } else {
        // May run inside the content's own event handler (the click that starts a game): delete it later.
        content_->hide();
        content_->deleteLater();
        // Cleared at once, though the widget lives until the event loop deletes it, so later
        // spring steps and resizes leave it alone.
        content_ = nullptr;
    }
    updateGeometry();
}

void BouncyView::bounceTo(int hits)
{
    bool running = spring_->state() == QAbstractAnimation::Running;
    // In flight the target counts, at rest the value reached: on the way from 3 to 4 a second 4
    // changes nothing, while a 5 arriving at 3.6 starts again from 3.6.
    if (running ? double(hits) == spring_->endValue().toDouble() : double(hits) == animatedHits_)
        return;
    spring_->stop();
    spring_->setStartValue(animatedHits_);
    spring_->setEndValue(double(hits));
    spring_->start();
}

void BouncyView::resizeEvent(QResizeEvent*)
{
    layoutContent();
}

void BouncyView::layoutContent()
{
    if (!content_)
        return;
    double factor = scale();
    // At width 400 and a factor of 1.1 the content is 440 wide: x is 0 aligned left, -40 right and
    // -20 centred.
    QSizeF size(width() * factor, height() * factor);
    QRectF frame(QPointF(0, 0), size);
    // The scaled content keeps the container's anchor point named by the alignment.
    double x = alignment_ & Qt::AlignLeft ? 0 : alignment_ & Qt::AlignRight ? width() - size.width() : (width() - size.width()) / 2;
    double y = alignment_ & Qt::AlignTop ? 0 : alignment_ & Qt::AlignBottom ? height() - size.height() : (height() - size.height()) / 2;
    frame.moveTopLeft(QPointF(x, y));
    content_->setGeometry(frame.toRect());
}

}
