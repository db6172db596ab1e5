#pragma once

#include "JobRelay.h"

#include "QZOutlineView/ItemNode.h"

#include "Platform/Cancellable.h"
#include "Platform/TaskHandle.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace QZOutlineView {

class OutlineViewHandler;

/// What a row shows, kept from the row's first paint until its node is released. Publisher values reach it
/// through its relay, so they arrive on the GUI thread and never after it is gone.
class OutlineCell : public JobRelay {
public:
    /// `changed` asks for the row to be painted again.
    OutlineCell(const ItemNode& node, std::function<void(OutlineCell&)> changed);
    ~OutlineCell() override;

    /// The node, while it lives.
    std::shared_ptr<const ItemNode> node() const { return node_.lock(); }
    const TreeNode* treeNode() const { return node_.expired() ? nullptr : treeNode_; }
    bool isGroup() const { return isGroup_; }

    QWidget* optionsView() const { return optionsView_; }
    /// The pointer entered or left the row: the options view hears it once per change.
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }

    /// The title as the row shows it, before elision: plain for a header; with glyphs and the search match
    /// for an ordinary row.
    const QString& displayedTitle() const { return displayed_; }
    /// Font runs (the icon font) over displayedTitle.
    const QList<QTextLayout::FormatRange>& titleFormats() const { return formats_; }

    /// Makes the title (and for ordinary rows the image) again from the item.
    virtual void configure() = 0;
    virtual void setTitle(const std::string& title) = 0;

protected:
    std::shared_ptr<ItemProtocol> item() const;
    void subscribeToTitle(ItemProtocol& item);
    void changed() { changed_(*this); }

    std::weak_ptr<const ItemNode> node_;
    const TreeNode* treeNode_;
    bool isGroup_;
    std::function<void(OutlineCell&)> changed_;
    QPointer<QWidget> optionsView_;
    bool hovered_ = false;
    QString displayed_;
    QList<QTextLayout::FormatRange> formats_;
    Platform::AnyCancellable titleSub_;
};

/// A group row: its title, muted and middle-elided, and its options view.
class OutlineViewHeaderCellView final : public OutlineCell {
public:
    using OutlineCell::OutlineCell;
    void configure() override;
    void setTitle(const std::string& title) override;
};

/// An ordinary row: image (or spinner, or warning), title with glyphs and the search match, options view.
class OutlineViewCellView final : public OutlineCell, public std::enable_shared_from_this<OutlineViewCellView> {
public:
    enum class ImageState { none, image, loading, warning };

    OutlineViewCellView(const ItemNode& node, std::function<void(OutlineCell&)> changed, bool enableFontAwesome);
    ~OutlineViewCellView() override;

    void configure() override;
    void setTitle(const std::string& title) override;

    /// 20 when the item has an image, else 0.
    int imageWidth() const { return imageWidth_; }
    ImageState imageState() const { return imageState_; }
    const QImage& image() const { return image_; }
    /// Set once the warning showed, until the cell is made again.
    bool hasWarningTint() const { return warningTint_; }
    std::optional<QColor> titleColor() const { return titleColor_; }
    /// The search match in displayedTitle.
    std::optional<std::pair<int, int>> highlight() const { return highlight_; }

    /// Shows the item's image at once, or starts making it (cancelling a run still going for this row).
    void loadImage(bool isLoading);
    void showImage(std::optional<QImage> image, bool isLoading);

private:
    bool enableFontAwesome_;
    int imageWidth_ = 0;
    ImageState imageState_ = ImageState::none;
    QImage image_;
    bool warningTint_ = false;
    std::optional<QColor> titleColor_;
    std::optional<std::pair<int, int>> highlight_;
    Platform::AnyCancellable iconSub_;
    std::optional<Platform::TaskHandle<void>> imageTask_;
};

}
