/*
 * Hooks a host overrides one by one, since each has a default body that leaves matters as they
 * stand. Notifications default to doing nothing, the drag operation comes back as proposed, and
 * removal of a batch is allowed. Questions that return an optional or an item default to an empty
 * answer, which is distinct from a refusal.
 */
#pragma once

#include "QZOutlineView/ItemProtocol.h"

namespace QZOutlineView {

/// The host's optional observer of edits, removals, moves and drops, which may veto or take them over.
/// Held weakly. Parents are the parent row's item; a root row has none (null).
class OutlineViewHandler {
public:
    using Item = std::shared_ptr<ItemProtocol>;
    virtual ~OutlineViewHandler() = default;

    virtual void titleDidChange(const Item& item) { }
    // The dictionary is passed by mutable reference, so an override adds or changes entries in
    // place.
    virtual void updatePasteboardItem(const Item& item, Platform::PropertyList::Dictionary& pasteboardItem, const std::string& type) { }
    virtual Qt::DropAction dragOperationForItem(const Item& item, const Item& from, const Item& to, int index, Qt::DropAction operation) { return operation; }
    // An empty optional means the handler gives no answer; Qt::IgnoreAction is an answer, so an
    // override must not use one for the other.
    virtual std::optional<Qt::DropAction> validateDrop(const Item& item, Qt::DropAction operation, const DraggingInfo& info, int index) { return std::nullopt; }
    virtual std::optional<bool> acceptDrop(const Item& item, const DraggingInfo& info, int index, Qt::DropAction operation) { return std::nullopt; }
    virtual void willInsertItem(const Item& item, const Item& into, int index) { }
    virtual void didInsertItem(const Item& item, const Item& into, int index) { }
    virtual Item insertNewItemWithFileURL(const Platform::URL& url, const Item& into, int index) { return nullptr; }
    virtual Item insertNewItemWithFilePromise(const FilePromiseReceiver& promise, const Item& into, int index) { return nullptr; }
    // Asked about the batch as a whole, while canRemoveItem takes one item with its parent.
    virtual bool shouldRemoveItems(const std::vector<Item>& items) { return true; }
    virtual std::optional<bool> canRemoveItem(const Item& item, const Item& from) { return std::nullopt; }
    virtual void willRemoveItem(const Item& item, const Item& from) { }
    virtual void didRemoveItem(const Item& item, const Item& from) { }
    virtual void willMoveItem(const Item& item, const Item& from, const Item& to, int index) { }
    virtual void didMoveItem(const Item& item, const Item& from, const Item& to, int index) { }
    virtual void duplicateItem(const Item& item, const Item& from, const Item& to, int index, Qt::DropAction operation) { }
};

}
