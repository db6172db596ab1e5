/*
 * Shows the model's projects as a scrolling grid of tiles, followed by a loading or error cell
 * when there is one. Each of the three publishers observed here stores its value and calls
 * rebuild(), which updates tiles and status views and then has relayout() place them; a resize
 * goes straight to relayout(). The tiles form a pool: the first shownTiles_ are in use and the
 * others stay hidden for later. Showing the view starts a load and hiding it cancels that load,
 * unless the window system caused the event.
 */
#include "TNMarketplace/views/MarketplaceView.h"

#include "TNMarketplace/MarketplacePictures.h"
#include "TNMarketplace/views/MarketplaceItemView.h"
#include "TNMarketplace/views/MarketplaceStatusViews.h"

#include <TNZelvoExtensionsUI/PublishedObserver.h>

#include <Platform/MainExecutor.h>

#include <QEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace TNMarketplace {

namespace {

constexpr int defaultPadding = 16;

}

MarketplaceView::MarketplaceView(std::shared_ptr<MarketplaceModel> model, std::shared_ptr<MarketplacePictures> pictures,
    double itemSpacing, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , pictures_(pictures ? std::move(pictures) : MarketplacePictures::make())
    , spacing_(itemSpacing)
    , scroll_(new QScrollArea(this))
    , content_(new QWidget)
{
    setMinimumWidth(int(MarketplaceMeasures::minimumWidth));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // relayout() sizes content_ itself; a resizable scroll area would override that size.
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(content_);
    scroll_->viewport()->installEventFilter(this);
    content_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);

    // Both are hidden explicitly because Qt otherwise shows a child together with its parent. They
    // exist before the observers below, whose callbacks reach them through rebuild().
    loadingView_ = new MarketplaceLoadingView(model_->clock(), content_);
    loadingView_->hide();
    errorView_ = new MarketplaceErrorView(content_);
    errorView_->hide();

    using TNZelvoExtensionsUI::observe;
    observe(*this, model_->projects.publisher(), [this](const std::vector<Marketplace::Addon>& projects) {
        projects_ = projects;
        rebuild();
    });
    observe(*this, model_->loading.publisher(), [this](bool loading) {
        loading_ = loading;
        rebuild();
    });
    observe(*this, model_->error.publisher(), [this](const std::exception_ptr& error) {
        error_ = error;
        rebuild();
    });
}

MarketplaceView::~MarketplaceView()
{
    // By the time QWidget's destructor hides the widget, the hideEvent() override is gone, so a
    // running load is cancelled here.
    if (load_)
        load_->cancel();
}

MarketplaceColumns MarketplaceView::columns() const
{
    // Uses the widget's width and not the viewport's, so column count and width do not change when
    // the scroll bar takes some room.
    return marketplaceColumns(width(), spacing_);
}

std::vector<MarketplaceItemView*> MarketplaceView::tiles() const
{
    return { tiles_.begin(), tiles_.begin() + std::ptrdiff_t(shownTiles_) };
}

MarketplaceLoadingView* MarketplaceView::loadingView() const
{
    // Asks whether the view would show if content_ did, so the answer is right even before the
    // window is on screen and relayout() can rely on it.
    return loadingView_->isVisibleTo(content_) ? loadingView_ : nullptr;
}

MarketplaceErrorView* MarketplaceView::errorView() const
{
    return errorView_->isVisibleTo(content_) ? errorView_ : nullptr;
}

bool MarketplaceView::isLoading() const
{
    // Covers the load started by showEvent(). One started on the model by someone else shows in
    // loading_, not here.
    return load_ && !load_->isFinished();
}

void MarketplaceView::rebuild()
{
    const std::size_t count = projects_.size();
    while (tiles_.size() < count) {
        auto* tile = new MarketplaceItemView(pictures_, content_);
        // Reads openProject at the time of the click, so a callback set after the tile was made is
        // still used. The local copy keeps it alive if it is replaced while running.
        tile->onOpen = [this](const Marketplace::Addon& project) {
            if (auto open = model_->openProject)
                open(project);
        };
        tiles_.push_back(tile);
    }
    for (std::size_t i = 0; i < count; ++i) {
        tiles_[i]->setProject(projects_[i]);
        tiles_[i]->show();
    }
    // Needs the previous shownTiles_, so the count is updated after the loop. Going from five
    // projects to three hides tiles 3 and 4; those beyond were hidden before.
    for (std::size_t i = count; i < shownTiles_; ++i)
        tiles_[i]->hide();
    shownTiles_ = count;

    // Loading wins over an error, so the notice of a failed load disappears while a new one runs.
    errorView_->setError(loading_ ? nullptr : error_);
    loadingView_->setVisible(loading_);
    errorView_->setVisible(!loading_ && error_);
    relayout();
}

void MarketplaceView::relayout()
{
    // Resizing content_ below can show or hide the scroll bar, which resizes the viewport and
    // leads back here through eventFilter(). The flag ends that recursion.
    if (laying_)
        return;
    laying_ = true;
    const MarketplaceColumns columns = this->columns();
    // Rounded down so whole-pixel columns do not outgrow the computed width. At width 700 with
    // spacing 16, three columns of 201.33 become 201, the grid is 603 + 32 = 635 wide, and without
    // a scroll bar the left margin is 32.
    const int columnWidth = int(std::floor(columns.width));
    const int spacing = int(std::lround(spacing_));
    const int viewportWidth = scroll_->viewport()->width();
    const int gridWidth = columns.count * columnWidth + (columns.count - 1) * spacing;
    const int left = std::max(defaultPadding, (viewportWidth - gridWidth) / 2);
    const int tileHeight = MarketplaceItemView::heightForWidth(columnWidth, font());

    // At most one status view takes a cell, and its index is shownTiles_, right after the last
    // tile.
    QWidget* status = loadingView() ? static_cast<QWidget*>(loadingView_) : errorView() ? static_cast<QWidget*>(errorView_) : nullptr;
    const std::size_t cells = shownTiles_ + (status ? 1 : 0);
    auto heightOf = [&](std::size_t cell) {
        if (cell < shownTiles_)
            return tileHeight;
        return status == errorView_ ? errorView_->heightForWidth(columnWidth) : loadingView_->sizeHint().height();
    };

    int y = defaultPadding;
    // Five cells in three columns give rows 0 to 2 and 3 to 4. The step has to be positive or the
    // loop would not end.
    for (std::size_t rowStart = 0; rowStart < cells; rowStart += columns.count) {
        const std::size_t rowEnd = std::min(cells, rowStart + columns.count);
        int rowHeight = 0;
        for (std::size_t cell = rowStart; cell < rowEnd; ++cell)
            rowHeight = std::max(rowHeight, heightOf(cell));
        for (std::size_t cell = rowStart; cell < rowEnd; ++cell) {
            const int height = heightOf(cell);
            // Cells lower than their row are centred in it: a height of 44 in a row of 240 starts
            // 98 below the row's top.
            QRect frame(left + int(cell - rowStart) * (columnWidth + spacing), y + (rowHeight - height) / 2, columnWidth, height);
            if (cell < shownTiles_)
                tiles_[cell]->setFrame(frame);
            else
                status->setGeometry(frame);
        }
        y += rowHeight + spacing;
    }
    // Takes back the gap after the last row. With no cells there was none, and the content is just
    // its two paddings high.
    if (cells > 0)
        y -= spacing;
    content_->resize(viewportWidth, y + defaultPadding);
    laying_ = false;
}

void MarketplaceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // must not start another load.
    if (event->spontaneous())
        return;
    if (auto main = Platform::installedMainExecutor())
        load_.emplace(Platform::spawn(model_->load(), *main));
}

void MarketplaceView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Cancelled before the handle goes, since dropping a handle alone lets the load run on.
    if (load_)
        load_->cancel();
    load_.reset();
}

void MarketplaceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool MarketplaceView::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport narrows when the scroll bar appears: the grid is centred in what is left.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

}
