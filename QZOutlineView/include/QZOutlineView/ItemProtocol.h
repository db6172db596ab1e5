#pragma once

#include "Platform/CollectionDifference.h"
#include "Platform/PropertyList.h"
#include "Platform/Publisher.h"
#include "Platform/Task.h"
#include "Platform/URL.h"
#include "Platform/UTType.h"

#include <QColor>
#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// The contract between the outline and the host's own objects. The host's items take part by deriving from
// these classes; every requirement has a default unless marked required, so a host overrides only what it
// needs. The outline calls them on the GUI thread only.
namespace QZOutlineView {

/// What a drop carries, as the view hands it to items and the handler.
class DraggingInfo {
public:
    virtual ~DraggingInfo() = default;
    /// The MIME type names on the dragged data.
    virtual std::vector<std::string> types() const = 0;
};

/// A file that a drop promises to write once a destination is chosen.
class FilePromiseReceiver {
public:
    virtual ~FilePromiseReceiver() = default;
    virtual std::vector<std::string> fileTypes() const = 0;
    /// Has the promised file written into `folder` and gives its URL. Throws when it cannot be written.
    virtual Platform::URL receivePromisedFile(const Platform::URL& folder) = 0;
};

/// An item whose drag promises a file derives from this too: it names and writes the file.
class FilePromiseProviderDelegate {
public:
    virtual ~FilePromiseProviderDelegate() = default;
    /// The promised file's name, one path component.
    virtual std::string filePromiseFileName(const std::string& fileType) = 0;
    /// Writes the promised file at `url`. Throws on failure.
    virtual void writePromiseTo(const Platform::URL& url) = 0;
};

/// An item that can be previewed: a file and a title. Items that also derive from this are previewed.
class PreviewItem {
public:
    virtual ~PreviewItem() = default;
    virtual std::optional<Platform::URL> previewItemURL() const = 0;
    virtual std::string previewItemTitle() const { return {}; }
};

/// The small view an item may show while the pointer is over its row; the conformer is a QWidget too.
class ItemOptionsProtocol {
public:
    virtual ~ItemOptionsProtocol() = default;
    virtual void outlineViewItemOptionsMouseOver() { }
    virtual void outlineViewItemOptionsMouseOut() { }
};

class ItemProtocol;
/// A change of an item's child list: removals applied from the highest offset down, then insertions up.
using ChildrenDifference = Platform::CollectionDifference<std::shared_ptr<ItemProtocol>>;

/// Every row's item.
class ItemProtocol {
public:
    virtual ~ItemProtocol() = default;

    /// Equality of items; by default the same object.
    virtual bool isEqual(const ItemProtocol& other) const { return this == &other; }

    /// Required: the item's stable key, unique among the items shown at one time.
    virtual std::string outlineViewItemIdentifier() const = 0;
    /// Required: the row's text, written back when the user edits the title.
    virtual std::string outlineViewItemTitle() const = 0;
    virtual void setOutlineViewItemTitle(const std::string& title) = 0;
    virtual std::optional<Platform::AnyPublisher<std::string>> outlineViewTitlePublisher() { return std::nullopt; }
    virtual std::optional<QColor> outlineViewItemTitleColor() { return std::nullopt; }
    /// The text the search filter matches; the title by default.
    virtual std::string outlineViewItemSearchableText() { return outlineViewItemTitle(); }
    virtual std::optional<Platform::AnyPublisher<bool>> outlineViewItemImageIsLoadingPublisher() { return std::nullopt; }
    virtual bool outlineViewItemHasImage() { return false; }
    virtual std::optional<QImage> outlineViewItemImage() { return std::nullopt; }
    /// Awaited on the GUI thread when outlineViewItemImage() gives none.
    virtual Platform::Task<std::optional<QImage>> outlineViewItemGenerateImage();
    /// A QWidget that also derives from ItemOptionsProtocol, held weakly by the outline.
    virtual QPointer<QWidget> outlineViewItemOptionsView() { return {}; }
    virtual bool outlineViewItemAllowsDrag() { return true; }
    virtual bool outlineViewItemAllowsInternalDrag() { return true; }
    virtual bool outlineViewItemAcceptsFilePromise(const FilePromiseReceiver&) { return false; }
    virtual bool outlineViewItemAcceptsURL(const Platform::URL&) { return false; }
    virtual bool outlineViewItemCreatesFilePromise() { return false; }
    virtual std::optional<Platform::UTType> outlineViewItemFilePromiseType() { return std::nullopt; }
    /// Extra MIME types of a dragged row.
    virtual std::vector<std::string> outlineViewItemCustomDragTypes() { return {}; }
    virtual std::optional<Platform::PropertyList> outlineViewItemPasteboardPropertyList(const std::string& type) { return std::nullopt; }
    virtual bool outlineViewItemValidateDrop(const DraggingInfo&, int index) { return true; }
    virtual bool outlineViewAcceptDropWithDraggingInfo(const DraggingInfo&, int index, Qt::DropAction operation) { return false; }
};

/// An item that has children. The host holds every child it lists; the outline holds them weakly.
class ItemChildrenProtocol : public ItemProtocol {
public:
    /// Required: a folder with at least one visible child shows a disclosure triangle.
    virtual bool outlineViewItemIsFolder() const = 0;
    /// Each change of the child list, published on the GUI thread from the list before to the list after.
    virtual std::optional<Platform::AnyPublisher<ChildrenDifference>> outlineViewChildrenChanged() { return std::nullopt; }
    /// The children in display order.
    virtual std::vector<std::shared_ptr<ItemProtocol>> outlineViewCurrentChildren() { return {}; }
    virtual void outlineViewInsertItem(const std::shared_ptr<ItemProtocol>& item, int index) { }
    virtual void outlineViewRemoveItem(const std::shared_ptr<ItemProtocol>& item) { }
    virtual std::shared_ptr<ItemProtocol> outlineViewNewItemWithFilePromise(const FilePromiseReceiver&, int index) { return nullptr; }
    virtual std::shared_ptr<ItemProtocol> outlineViewNewItemWithFileURL(const Platform::URL&, int index) { return nullptr; }
    virtual bool outlineViewCanBeRemoved() { return true; }
    /// Required: the stored expansion state; absent means not decided (shown expanded).
    virtual std::optional<bool> outlineViewItemIsExpanded() const = 0;
    virtual void setOutlineViewItemIsExpanded(std::optional<bool> expanded) = 0;
    /// Expansion changes the model makes itself, published on the GUI thread; the first value is skipped.
    virtual std::optional<Platform::AnyPublisher<std::optional<bool>>> outlineViewItemIsExpandedPublisher() { return std::nullopt; }
};

/// The item as one with children, or null when it has none (a leaf).
inline ItemChildrenProtocol* asChildren(ItemProtocol* item) { return dynamic_cast<ItemChildrenProtocol*>(item); }

}
