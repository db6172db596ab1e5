/*
 * Adds effects to existing widgets: a background that ignores window activation, pulse ripples,
 * slide animations and a cursor. The helper objects are made as children of the view, so they live
 * as long as it does and callers need not store them. Both pulse modifiers draw through a
 * RippleOverlay; one is fed by a model's published list, the other builds its own list from clicks
 * and takes entries out after a delay.
 */
#include "TNZelvoExtensionsUI/ViewModifiers.h"

#include "RippleOverlay.h"
#include "TNZelvoExtensionsUI/PublishedObserver.h"

#include "Platform/UUID.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

namespace TNZelvoExtensionsUI {

namespace {

/// Copies the active window colour into the inactive group whenever the view's palette changes.
class ActiveBackground : public QObject {
public:
    explicit ActiveBackground(QWidget& view) : QObject(&view), view_(view)
    {
        // Without this a plain widget would not paint the palette's window colour at all.
        view.setAutoFillBackground(true);
        view.installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &view_ && event->type() == QEvent::PaletteChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        QPalette palette = view_.palette();
        QColor active = palette.color(QPalette::Active, QPalette::Window);
        if (palette.color(QPalette::Inactive, QPalette::Window) == active)
            return; // also ends the palette change this assignment causes
        palette.setColor(QPalette::Inactive, QPalette::Window, active);
        view_.setPalette(palette);
    }

    QWidget& view_;
};

}

void visualEffect(QWidget& view)
{
    new ActiveBackground(view);
}

void pulseModifier(QWidget& view, std::shared_ptr<PulseModifier::Model> model)
{
    auto* overlay = new RippleOverlay(view, PulseModifier::style);
    // The overlay's callback holds the model weakly, so it does not keep it alive; once the model
    // is gone, ended ripples are reported to nobody.
    std::weak_ptr<PulseModifier::Model> weakModel = model;
    overlay->finished = [weakModel](const std::string& id) {
        if (auto model = weakModel.lock())
            model->finished(id);
    };
    observe(*overlay, model->pulses.publisher(),
        [overlay](const std::vector<TNZelvoExtensions::PulseLocation>& pulses) { overlay->showPulses(pulses); });
}

ClickPulseModifier::ClickPulseModifier(QWidget& view)
    : QObject(&view)
    , view_(view)
    , overlay_(new RippleOverlay(view, style))
{
    view.installEventFilter(this);
}

ClickPulseModifier& clickPulseModifier(QWidget& view)
{
    return *new ClickPulseModifier(view);
}

bool ClickPulseModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &view_)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        pressedAt_ = static_cast<QMouseEvent*>(event)->position();
    } else if (event->type() == QEvent::MouseButtonRelease && pressedAt_) {
        // The ripple starts where the gesture began, even when the pointer was released elsewhere.
        TNZelvoExtensions::PulseLocation pulse { Platform::UUID::random().uuidString(), { pressedAt_->x(), pressedAt_->y() } };
        pressedAt_.reset();
        // Newest first, so pop_back() in the timer below removes the oldest pulse. With equal
        // delays the timers fire in the order of the clicks, and each one takes out one entry.
        pulses_.insert(pulses_.begin(), pulse);
        overlay_->showPulses(pulses_);
        // Passing this as the context cancels the call if the modifier is destroyed before the
        // delay is over.
        QTimer::singleShot(removalDelay_, this, [this] {
            if (pulses_.empty())
                return;
            pulses_.pop_back();
            overlay_->showPulses(pulses_);
        });
    }
    return false; // the click goes on to the view
}

namespace {

// Gives the x at which the view is just out of sight on its trailing side. In a parent 300 wide
// that is 300 for left-to-right; a view 50 wide in a right-to-left layout gets -50. Without a
// parent the view's own right edge is used.
int trailingEdge(const QWidget& view)
{
    if (view.layoutDirection() == Qt::RightToLeft)
        return -view.width();
    return view.parentWidget() ? view.parentWidget()->width() : view.x() + view.width();
}

QPropertyAnimation* slide(QWidget& view, QPoint from, QPoint to, std::chrono::milliseconds duration)
{
    // The view owns the animation, which is returned unstarted.
    auto* animation = new QPropertyAnimation(&view, "pos", &view);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(int(duration.count()));
    return animation;
}

}

QPropertyAnimation* TrailingSlide::insertion(QWidget& view, std::chrono::milliseconds duration)
{
    // The slide ends at the position the view has now, so the view must already be in its final
    // place when this is called.
    return slide(view, QPoint(trailingEdge(view), view.y()), view.pos(), duration);
}

QPropertyAnimation* TrailingSlide::removal(QWidget& view, std::chrono::milliseconds duration)
{
    // The animation only moves the view; it neither hides nor deletes it at the end.
    return slide(view, view.pos(), QPoint(trailingEdge(view), view.y()), duration);
}

void Cursor::apply(QWidget& view) const
{
    view.setCursor(cursor);
}

}
