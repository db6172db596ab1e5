#pragma once

#include "TNMarketplace/MarketplaceLayout.h"
#include "TNMarketplace/MarketplaceModel.h"

#include <Platform/TaskHandle.h>

#include <QWidget>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;

namespace TNMarketplace {

class MarketplaceErrorView;
class MarketplaceItemView;
class MarketplaceLoadingView;
class MarketplacePictures;

/// The New Project grid: the model's tiles in a scrolling grid whose columns follow the view's width
/// (marketplaceColumns), then the loading dots or the error in the next free cell. Showing the view starts a
/// load of the model on the main executor; hiding it cancels that load. A click on a tile calls the model's
/// `openProject`. Tile widgets are kept and handed the new records at each rebuild, so a rebuild creates none
/// beyond the most tiles shown before.
class MarketplaceView final : public QWidget {
public:
    MarketplaceView(std::shared_ptr<MarketplaceModel> model, std::shared_ptr<MarketplacePictures> pictures,
        double itemSpacing = MarketplaceMeasures::itemSpacing, QWidget* parent = nullptr);
    ~MarketplaceView() override;

    const std::shared_ptr<MarketplaceModel>& model() const { return model_; }
    const std::shared_ptr<MarketplacePictures>& pictures() const { return pictures_; }
    QScrollArea* scrollArea() const { return scroll_; }

    MarketplaceColumns columns() const;
    /// The tiles shown, in the model's order.
    std::vector<MarketplaceItemView*> tiles() const;
    /// The tile widgets made so far, shown or not.
    std::size_t tileWidgetCount() const { return tiles_.size(); }
    /// The status cell shown after the tiles, or null.
    MarketplaceLoadingView* loadingView() const;
    MarketplaceErrorView* errorView() const;
    /// True while the load started by showing the view has not ended.
    bool isLoading() const;

    /// Places every cell for the current width (done on every change; public for measuring).
    void relayout();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<MarketplaceModel> model_;
    std::shared_ptr<MarketplacePictures> pictures_;
    double spacing_;
    QScrollArea* scroll_;
    QWidget* content_;
    std::vector<MarketplaceItemView*> tiles_;
    std::size_t shownTiles_ = 0;
    MarketplaceLoadingView* loadingView_;
    MarketplaceErrorView* errorView_;
    std::vector<Marketplace::Addon> projects_;
    bool loading_ = true;
    std::exception_ptr error_;
    std::optional<Platform::TaskHandle<void>> load_;
    bool laying_ = false;
};

}
