#pragma once

#include "TNZelvoExtensions/PulseModel.h"

#include <QCursor>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QPropertyAnimation;
class QWidget;

namespace TNZelvoExtensionsUI {

class RippleOverlay;

/// Paints `view`'s background with the palette's window colour of the active group, also while its window is
/// inactive, and keeps doing so when the palette changes.
void visualEffect(QWidget& view);

/// How a ripple looks: a white circle 20 points across that grows to `scale` times that size over
/// `duration`, easing out, while its opacity falls as min(1, 1.5 × (1 − progress)).
struct RippleStyle {
    double scale;
    std::chrono::milliseconds duration;
};

/// Ripples at the points a PulseModel lists, drawn over the view and clipped to where the view paints.
/// Each ripple leaves the model when its animation has finished.
class PulseModifier {
public:
    using Model = TNZelvoExtensions::PulseModel;
    static constexpr RippleStyle style { 22, std::chrono::milliseconds(400) };
};

/// Applies PulseModifier to `view`, observing `model` until `view` is destroyed.
void pulseModifier(QWidget& view, std::shared_ptr<PulseModifier::Model> model);

/// A ripple at every click on a view, where the button went down, drawn when it comes up; the click itself
/// reaches the view unchanged. Each click's entry is removed, oldest first, `removalDelay` (4 s) after it.
class ClickPulseModifier : public QObject {
public:
    static constexpr RippleStyle style { 17, std::chrono::milliseconds(600) };

    /// Newest first.
    const std::vector<TNZelvoExtensions::PulseLocation>& pulses() const { return pulses_; }
    void setRemovalDelay(std::chrono::milliseconds delay) { removalDelay_ = delay; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend ClickPulseModifier& clickPulseModifier(QWidget& view);
    explicit ClickPulseModifier(QWidget& view);

    QWidget& view_;
    RippleOverlay* overlay_;
    std::vector<TNZelvoExtensions::PulseLocation> pulses_;
    std::optional<QPointF> pressedAt_;
    std::chrono::milliseconds removalDelay_ { 4000 };
};

/// Applies a new ClickPulseModifier (no pulses) to `view`; it lives as long as `view`.
ClickPulseModifier& clickPulseModifier(QWidget& view);

/// A slide from and to the trailing edge of the parent (the right edge, the left one in right-to-left layouts).
struct TrailingSlide {
    /// Moves `view` in from beyond the trailing edge to where it stands now. The caller starts the animation.
    static QPropertyAnimation* insertion(QWidget& view, std::chrono::milliseconds duration = std::chrono::milliseconds(250));
    /// Moves `view` from where it stands out beyond the trailing edge.
    static QPropertyAnimation* removal(QWidget& view, std::chrono::milliseconds duration = std::chrono::milliseconds(250));
};

/// Shows `cursor` while the pointer is over the view. It sets the view's own cursor, which Qt shows on enter
/// and replaces on leave, so no missed leave event can leave the application's cursor changed.
struct Cursor {
    QCursor cursor { Qt::PointingHandCursor };
    void apply(QWidget& view) const;
};

}
