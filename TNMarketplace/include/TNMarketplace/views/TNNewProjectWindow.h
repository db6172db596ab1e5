#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace TNMarketplace {

class MarketplaceModel;
class MarketplacePictures;
class MarketplaceView;

/// The New Project window: the marketplace grid above a "Refresh" and a "Visit Marketplace" button. A
/// top-level window, centred on its screen when first shown, moved by dragging its background, taking the
/// keyboard focus when shown.
class TNNewProjectWindow final : public QWidget {
public:
    TNNewProjectWindow(std::shared_ptr<MarketplaceModel> model, std::shared_ptr<MarketplacePictures> pictures);
    ~TNNewProjectWindow() override;

    MarketplaceView& grid() const { return *grid_; }
    QPushButton& refreshButton() const { return *refresh_; }
    QPushButton& visitMarketplaceButton() const { return *visit_; }

    /// Called when the window is about to close (not when it is deleted while open).
    std::function<void()> onClose;
    std::function<void()> onRefresh;
    std::function<void()> onVisitMarketplace;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MarketplaceView* grid_;
    QPushButton* refresh_;
    QPushButton* visit_;
    bool centred_ = false;
    std::optional<QPoint> dragOffset_;
};

}
