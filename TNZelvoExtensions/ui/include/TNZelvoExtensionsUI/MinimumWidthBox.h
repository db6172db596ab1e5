#pragma once

#include <QFrame>

namespace TNZelvoExtensionsUI {

/// A borderless, transparent frame whose size hint is never narrower than `minWidth` (220 when made).
class MinimumWidthBox : public QFrame {
public:
    explicit MinimumWidthBox(QWidget* parent = nullptr);

    double minWidth() const { return minWidth_; }
    /// Sets `minWidth` and returns the same box, to chain after creation.
    MinimumWidthBox& settingMinimumWidth(double minWidth);

    /// The ordinary hint, widened to `minWidth`; a box without a hint of its own reports exactly `minWidth`.
    QSize sizeHint() const override;

private:
    double minWidth_ = 220;
};

}
