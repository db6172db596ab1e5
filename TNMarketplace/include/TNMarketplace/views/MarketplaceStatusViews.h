#pragma once

#include "TNMarketplace/MarketplaceLayout.h"

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>

#include <QPixmap>
#include <QWidget>

#include <array>
#include <exception>
#include <memory>

class QVariantAnimation;

namespace TNMarketplace {

/// The three dots shown in the grid's next free cell while the marketplace loads. A repeating timer on
/// `clock` (0.3 s, on the main executor) moves the enlarged dot while the view is shown, and only then;
/// each move animates the dots' sizes ease-in-out over 0.5 s.
class MarketplaceLoadingView final : public QWidget {
public:
    explicit MarketplaceLoadingView(std::shared_ptr<Platform::Clock> clock, QWidget* parent = nullptr);
    ~MarketplaceLoadingView() override;

    const MarketplaceLoadingDots& dots() const { return dots_; }
    /// True while the timer is alive.
    bool isTicking() const { return static_cast<bool>(timer_); }
    /// The dots' widths as drawn now (they animate towards dots().size(i)).
    double shownSize(int dot) const { return shown_[dot]; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    std::shared_ptr<Platform::Clock> clock_;
    MarketplaceLoadingDots dots_;
    Platform::AnyCancellable timer_;
    QVariantAnimation* animation_;
    std::array<double, MarketplaceLoadingDots::count> from_ {}, shown_ {};
    QPixmap dot_;
    QRgb dotColor_ = 0;
};

/// The message in the grid's next free cell after a failed load: the "icloud.slash" symbol above "Failed to
/// access marketplace" and "Please check you're online", kept at 16 : 13. The error itself is kept, not shown.
class MarketplaceErrorView final : public QWidget {
public:
    explicit MarketplaceErrorView(QWidget* parent = nullptr);

    void setError(std::exception_ptr error) { error_ = std::move(error); }
    std::exception_ptr error() const { return error_; }

    QString headline() const;
    QString secondLine() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::exception_ptr error_;
};

}
