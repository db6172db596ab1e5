#pragma once

#include "TNZelvoExtensionsUI/ViewModifiers.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

class QVariantAnimation;

namespace TNZelvoExtensionsUI {

/// A transparent child covering its view that draws the ripples of a pulse list, masked by what the view
/// itself paints. Mouse events pass through to the view.
class RippleOverlay : public QWidget {
public:
    RippleOverlay(QWidget& view, RippleStyle style);

    /// Starts a ripple for each new entry and drops those no longer listed. `finished` is called with the
    /// identifier of each ripple whose animation has ended.
    void showPulses(const std::vector<TNZelvoExtensions::PulseLocation>& pulses);
    std::function<void(const std::string& id)> finished;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Ripple {
        std::string id;
        QPointF point;
        QVariantAnimation* animation;
    };
    void follow();
    void captureShape();

    QWidget& view_;
    RippleStyle style_;
    std::vector<Ripple> ripples_;
    QImage shape_;
    bool renderingView_ = false;
};

}
