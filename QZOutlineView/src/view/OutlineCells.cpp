/*
 * Holds what each outline row displays and keeps it current from the row's item. Configuring a
 * cell reads the title, image and options view, then subscribes to later values. Those values may
 * come from other threads, so they are posted through the relay before they touch the cell. Images
 * not ready at once are made by a coroutine that returns to the main executor and finds the cell
 * through a weak pointer. Title and image updates end by reporting the change, so that the row is
 * painted again.
 */
#include "OutlineCells.h"

#include "QZOutlineView/FAMap.h"
#include "QZOutlineView/ItemProtocol.h"

#include "Platform/Diagnostics.h"
#include "Platform/MainExecutor.h"

#include <QWidget>

namespace QZOutlineView {

// The node must already be owned by a shared pointer, or the weak reference starts out expired and
// the cell stays empty. The plain tree node pointer is handed out only while that reference is
// alive.
OutlineCell::OutlineCell(const ItemNode& node, std::function<void(OutlineCell&)> changed)
    : node_(node.weak_from_this())
    , treeNode_(&node.treeNode())
    , isGroup_(node.isGroup)
    , changed_(std::move(changed))
{
}

OutlineCell::~OutlineCell()
{
    // No value may reach this object once its destruction has begun.
    titleSub_.cancel();
    // An options view that was told the pointer came also hears that it left.
    setHovered(false);
}

std::shared_ptr<ItemProtocol> OutlineCell::item() const
{
    auto node = node_.lock();
    return node ? node->item() : nullptr;
}

void OutlineCell::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    // The options view may be absent, deleted or without hover support; then only the flag
    // changes.
    if (auto* options = dynamic_cast<ItemOptionsProtocol*>(optionsView_.data())) {
        if (hovered)
            options->outlineViewItemOptionsMouseOver();
        else
            options->outlineViewItemOptionsMouseOut();
    }
}

void OutlineCell::subscribeToTitle(ItemProtocol& item)
{
    titleSub_.cancel();
    auto publisher = item.outlineViewTitlePublisher();
    if (!publisher)
        return;
    // The first value is the title just shown. Later ones may come from any thread; the sink runs no more
    // once the token is cancelled, which the destructor does first.
    titleSub_ = publisher->sink([this, first = true](const std::string& title) mutable {
        if (std::exchange(first, false))
            return;
        // The job can hold a plain this because the relay drops its waiting jobs, without running
        // them, when it is destroyed. The node is checked on arrival, as it may have been released
        // in between.
        post([this, title] {
            if (!node_.expired())
                setTitle(title);
        });
    });
}

void OutlineViewHeaderCellView::configure()
{
    auto item = this->item();
    if (!item)
        return;
    setTitle(item->outlineViewItemTitle());
    // Comes after the title is set, because the subscription skips its first value.
    subscribeToTitle(*item);
    optionsView_ = item->outlineViewItemOptionsView();
}

void OutlineViewHeaderCellView::setTitle(const std::string& title)
{
    displayed_ = QString::fromStdString(title);
    changed();
}

OutlineViewCellView::OutlineViewCellView(const ItemNode& node, std::function<void(OutlineCell&)> changed, bool enableFontAwesome)
    : OutlineCell(node, std::move(changed))
    , enableFontAwesome_(enableFontAwesome)
{
}

OutlineViewCellView::~OutlineViewCellView()
{
    iconSub_.cancel();
    // The task holds the cell only weakly, so cancelling is not needed to protect the cell; it
    // tells a run whose result has no use to stop.
    if (imageTask_)
        imageTask_->cancel();
}

void OutlineViewCellView::configure()
{
    auto item = this->item();
    if (!item)
        return;
    imageWidth_ = item->outlineViewItemHasImage() ? 20 : 0;
    setTitle(item->outlineViewItemTitle());
    subscribeToTitle(*item);
    if (imageWidth_)
        loadImage(false);
    iconSub_.cancel();
    if (auto publisher = item->outlineViewItemImageIsLoadingPublisher()) {
        iconSub_ = publisher->sink([this, first = true](bool isLoading) mutable {
            if (std::exchange(first, false))
                return;
            // Posted like the titles, so the image is only changed on the cell's own thread.
            post([this, isLoading] {
                if (!node_.expired())
                    loadImage(isLoading);
            });
        });
    }
    optionsView_ = item->outlineViewItemOptionsView();
}

void OutlineViewCellView::setTitle(const std::string& title)
{
    auto node = node_.lock();
    if (!node)
        return;
    // The colour is read again with each title; if the item is gone, the last one stays.
    if (auto item = node->item())
        titleColor_ = item->outlineViewItemTitleColor();
    Platform::AttributedText text = enableFontAwesome_ ? FAMap::fontAwesomeStringFor(title, {}) : Platform::AttributedText(title);
    displayed_ = QString::fromStdU16String(text.string());
    formats_.clear();
    text.enumerateAttributes({ 0, text.length() }, [&](const Platform::AttributedText::Attributes& attributes, Platform::AttributedText::Range range) {
        // Only runs in the icon font are carried over; other attributes are not shown. Positions
        // need no conversion, as both strings count UTF-16 units.
        if (attributes.font && attributes.font->name == FAMap::fontName) {
            QTextLayout::FormatRange format;
            format.start = int(range.location);
            format.length = int(range.length);
            format.format.setFontFamilies({ QString::fromUtf8(FAMap::fontName) });
            formats_.append(format);
        }
    });
    // Searched in the text shown, letter case ignored: a lower-cased copy can differ in length.
    highlight_.reset();
    QString filter = QString::fromStdString(node->filter().value_or(std::string()));
    if (!filter.isEmpty()) {
        // Only the first match is marked: the filter "not" in "Index Notes" gives start 6 and
        // length 3.
        qsizetype at = displayed_.indexOf(filter, 0, Qt::CaseInsensitive);
        if (at >= 0)
            highlight_ = std::pair<int, int>(int(at), int(filter.size()));
    }
    changed();
}

namespace {

// Parameters are taken by value, because the coroutine goes on after loadImage has returned.
Platform::Task<void> generateImage(std::weak_ptr<OutlineViewCellView> cell, std::shared_ptr<ItemProtocol> item, bool isLoading, std::shared_ptr<Platform::Executor> main)
{
    std::optional<QImage> image;
    try {
        image = co_await item->outlineViewItemGenerateImage();
    } catch (const std::exception& error) {
        // A failure leaves the image empty, which showImage turns into the warning unless the row
        // is loading.
        Platform::printLine(std::string("QZOutlineView: image of ") + item->outlineViewItemIdentifier() + " failed: " + error.what());
    }
    item.reset();
    co_await Platform::resumeOn(*main);
    // Asked after the switch to the main executor, so a cancel that came while the image was made
    // or the switch was pending still counts.
    if ((co_await Platform::currentStopToken()).stop_requested())
        co_return;
    auto strong = cell.lock();
    if (strong && strong->node())
        strong->showImage(std::move(image), isLoading);
}

}

void OutlineViewCellView::loadImage(bool isLoading)
{
    auto item = this->item();
    if (!item)
        return;
    if (auto image = item->outlineViewItemImage()) {
        showImage(std::move(image), isLoading);
        return;
    }
    // A run still going was started for an earlier request: its result must not land over this one's.
    if (imageTask_)
        imageTask_->cancel();
    imageTask_.reset();
    auto main = Platform::installedMainExecutor();
    if (!main) {
        Platform::printLine("QZOutlineView: no main executor installed; the image of " + item->outlineViewItemIdentifier() + " is not made");
        // Without an executor no task can bring a result back, so the row settles on its state
        // now.
        showImage(std::nullopt, isLoading);
        return;
    }
    imageTask_.emplace(Platform::spawn(generateImage(weak_from_this(), item, isLoading, main), *main));
}

void OutlineViewCellView::showImage(std::optional<QImage> image, bool isLoading)
{
    // Loading wins over a finished image: an image passed with true is dropped and the spinner
    // shows.
    if (isLoading) {
        image_ = QImage();
        imageState_ = ImageState::loading;
    } else if (image && !image->isNull()) {
        image_ = std::move(*image);
        imageState_ = ImageState::image;
    } else {
        image_ = QImage();
        imageState_ = ImageState::warning;
        warningTint_ = true;
    }
    changed();
}

}
