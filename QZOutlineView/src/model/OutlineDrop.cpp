/*
 * Decides what a drag over an outline may do and carries out the drop. validate picks copy, move
 * or nothing and may redirect the target from an item to the gap after it in its parent; accept
 * then performs the drop on the target it is given. Both ask the handler first, if there is one,
 * and then the target item. Rows of the same outline are moved one by one through the model, while
 * file promises and file URLs become new items.
 */
#include "QZOutlineView/OutlineDrop.h"

#include "QZOutlineView/ItemNode.h"
#include "QZOutlineView/OutlineViewHandler.h"

#include <algorithm>

namespace QZOutlineView {

namespace {

bool sameIdentifier(const ItemNode& a, const ItemNode& b)
{
    return a == b;
}

/// The position of `node` among its parent's visible children (node equality), or -1.
int positionInParent(const ItemNode& node)
{
    // Equality goes by identifier, so among siblings with the same identifier the first one's
    // position is returned.
    const ItemNode* parent = node.parent();
    if (!parent || !parent->children())
        return -1;
    const auto& siblings = *parent->children();
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (*siblings[i] == node)
            return int(i);
    return -1;
}

int positionOfItem(const ItemNode& parent, const std::string& identifier)
{
    if (!parent.children())
        return -1;
    const auto& children = *parent.children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (auto item = children[i]->item(); item && item->outlineViewItemIdentifier() == identifier)
            return int(i);
    return -1;
}

/// Any copy among the handler's answers for the dragged nodes makes a copy.
Qt::DropAction askForDraggedNodes(const DropContext& context, OutlineViewHandler& handler, const ItemNode& destination, int index,
    Qt::DropAction answer)
{
    // The handler's call stands to the left of the ||, so it is asked about each dragged node with
    // a parent even after one has answered with a copy.
    bool copy = false;
    for (const auto& dragged : context.draggedNodes) {
        if (!dragged->parent())
            continue;
        copy = handler.dragOperationForItem(dragged->item(), dragged->parent()->item(), destination.item(), index, answer) == Qt::CopyAction || copy;
    }
    return copy ? Qt::CopyAction : answer;
}

Qt::DropAction externalData(const DropContext& context, const ItemNode& target)
{
    auto item = target.item();
    if (!item)
        return Qt::IgnoreAction;
    // all_of is true for an empty list, hence the test for emptiness first. File promises take
    // precedence over URLs, and a single refused entry rules out its whole kind.
    if (!context.receivers.empty()
        && std::all_of(context.receivers.begin(), context.receivers.end(), [&](const auto& receiver) { return item->outlineViewItemAcceptsFilePromise(*receiver); }))
        return Qt::CopyAction;
    if (!context.fileURLs.empty()
        && std::all_of(context.fileURLs.begin(), context.fileURLs.end(), [&](const auto& url) { return item->outlineViewItemAcceptsURL(url); }))
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

}

Qt::DropAction OutlineDrop::validationOperation(const DropContext& context)
{
    // Rows dragged from another outline count as foreign even within the same document, and what
    // is foreign is copied, whatever the modifier key.
    bool same = context.sameDocument && (!context.rows || context.fromThisOutline);
    if (!same)
        return Qt::CopyAction;
    return context.copyModifier ? Qt::CopyAction : Qt::MoveAction;
}

// Once either end of the drag is in an app window, only the modifier key decides, and the document
// and outline no longer matter.
Qt::DropAction OutlineDrop::acceptanceOperation(const DropContext& context)
{
    if (context.sourceInAppWindow || context.destinationInAppWindow)
        return context.copyModifier ? Qt::CopyAction : Qt::MoveAction;
    return validationOperation(context);
}

Qt::DropAction OutlineDrop::validate(const DropContext& context, DropTarget& target, OutlineViewHandler* handler)
{
    ItemNode* node = target.item;
    if (!node)
        return Qt::IgnoreAction; // the root level takes no drop
    // An index of -1 means a drop on the item itself rather than between its children, which a
    // leaf cannot take.
    const int proposed = target.index;
    Qt::DropAction operation = validationOperation(context);
    bool same = context.sameDocument && (!context.rows || context.fromThisOutline);
    if (proposed == -1 && node->isLeaf())
        return Qt::IgnoreAction;

    // Gives the parent and sets position to this node's place in it, or gives null if there is
    // none. Callers use position + 1, the gap right after the node: for the third child, position
    // 2, that is index 3.
    auto retargetToParent = [&](int& position) -> ItemNode* {
        ItemNode* parent = node->parent();
        position = parent ? positionInParent(*node) : -1;
        return position >= 0 ? parent : nullptr;
    };

    if (context.rows) {
        if (same) {
            // A row dropped into itself or its own subtree would cut that subtree off from the
            // tree.
            for (const auto& dragged : context.draggedNodes)
                if (node->isDescendant(*dragged) || sameIdentifier(*node, *dragged))
                    return Qt::IgnoreAction;
            if (handler) {
                auto answer = handler->validateDrop(node->item(), operation, context, proposed);
                if (answer && *answer != Qt::IgnoreAction)
                    return askForDraggedNodes(context, *handler, *node, proposed, *answer);
                int k;
                ItemNode* parent = retargetToParent(k);
                if (!parent)
                    return Qt::IgnoreAction;
                auto second = handler->validateDrop(parent->item(), operation, context, proposed);
                // For the parent any answer settles the matter, even a refusal. Only when the
                // handler has no opinion here do the items themselves get asked below.
                if (second) {
                    target = { parent, k + 1 };
                    return askForDraggedNodes(context, *handler, *parent, k + 1, *second);
                }
            }
        }
        auto item = node->item();
        if (!item || item->outlineViewItemValidateDrop(context, proposed))
            return operation;
        int k;
        if (ItemNode* parent = retargetToParent(k)) {
            auto parentItem = parent->item();
            if (!parentItem || parentItem->outlineViewItemValidateDrop(context, proposed)) {
                target = { parent, k + 1 };
                return operation;
            }
        }
    }
    // Reached by drags without rows, and by rows that both the item and its parent turned down,
    // which may still carry files.
    return externalData(context, *node);
}

namespace {

// Pairs beginUpdates with endUpdates on each way out of accept, early returns and exceptions
// included.
class UpdateBlock {
public:
    explicit UpdateBlock(DropSink& sink) : sink_(sink) { sink_.beginUpdates(); }
    ~UpdateBlock() { sink_.endUpdates(); }

private:
    DropSink& sink_;
};

// Needs a dragged node with a parent. The item is removed before it is inserted, so index must
// already allow for the gap the removal leaves.
void move(const std::shared_ptr<ItemNode>& dragged, ItemNode& target, int index, DropSink& sink)
{
    ItemNode* source = dragged->parent();
    // Nodes hold their items weakly. Once the model has let go of the item this local may be its
    // last owner, and without it insertChild could find nothing to insert.
    auto item = dragged->item();
    // The source's removal may release the dragged node's parent link: the node itself is held here.
    auto sourceHeld = source->shared_from_this();
    if (auto sourceItem = source->item(); item && sourceItem)
        if (auto* children = asChildren(sourceItem.get()))
            children->outlineViewRemoveItem(item);
    target.insertChild(*dragged, index);
    sink.reloadItem(*sourceHeld);
    sink.reloadItem(target);
}

}

bool OutlineDrop::accept(const DropContext& context, DropTarget target, OutlineViewHandler* handler,
    const std::vector<std::string>& selectedIdentifiers, DropSink& sink)
{
    if (!target.item)
        return false;
    // The handler and the model may rebuild the tree during the drop, so the target node is held
    // for the whole of it.
    auto node = target.item->shared_from_this();
    Qt::DropAction operation = acceptanceOperation(context);
    UpdateBlock block(sink);
    auto targetItem = node->item();

    // No answer from the handler counts as not taken, and the item is then offered the drop.
    bool taken = handler && handler->acceptDrop(targetItem, context, target.index, operation).value_or(false);
    if (!taken && targetItem)
        taken = targetItem->outlineViewAcceptDropWithDraggingInfo(context, target.index, operation);
    if (taken) {
        sink.applySelection(selectedIdentifiers);
        sink.restoreExpandedItems();
        return true;
    }

    if (context.rows && context.fromThisOutline && !context.draggedNodes.empty()) {
        // One by one in the order dragged: each lands in the gap after the one before, so rows moved
        // together keep their order. A row's own position counts only when the gap lies after it.
        int gap = target.index;
        // With [a, b, c, d], dropping a and b at gap 3: a is at 0, so it goes in at 2, giving [b,
        // c, a, d] and a new gap of 3. Then b is at 0 and also goes in at 2, giving [c, a, b, d].
        for (const auto& dragged : context.draggedNodes) {
            ItemNode* source = dragged->parent();
            auto item = dragged->item();
            if (!source || !item)
                continue;
            int index = gap;
            if (index >= 0 && *source == *node) {
                int position = positionInParent(*dragged);
                if (position >= 0 && index > position)
                    --index;
            }
            if (handler) {
                auto choice = handler->dragOperationForItem(item, source->item(), targetItem, index, operation);
                if (choice == Qt::CopyAction) {
                    handler->duplicateItem(item, source->item(), targetItem, index, Qt::CopyAction);
                } else if (choice == Qt::MoveAction) {
                    // Fetched before the move, as source is a raw pointer that may no longer be
                    // valid afterwards.
                    auto sourceItem = source->item();
                    handler->willMoveItem(item, sourceItem, targetItem, index);
                    move(dragged, *node, index, sink);
                    handler->didMoveItem(item, sourceItem, targetItem, index);
                }
            } else if (auto* children = asChildren(targetItem.get()); children && children->outlineViewCanBeRemoved() && operation != Qt::CopyAction) {
                move(dragged, *node, index, sink);
            }
            if (gap >= 0) {
                // Looks up where the item really ended up, since the model may place it elsewhere.
                // If it is not among the visible children, the gap simply advances by one. A gap
                // of -1 stays as it is, so each row goes to the end.
                int landed = positionOfItem(*node, item->outlineViewItemIdentifier());
                gap = landed >= 0 ? landed + 1 : gap + 1;
            }
        }
        sink.restoreExpandedItems();
        return true;
    }

    if (!context.receivers.empty()) {
        auto* children = asChildren(targetItem.get());
        if (!children)
            return false;
        // The item's own method is used only if the handler made nothing at all; one success from
        // the handler means the remaining promises are not retried.
        int made = 0;
        if (handler)
            for (const auto& receiver : context.receivers)
                made += handler->insertNewItemWithFilePromise(*receiver, targetItem, target.index) != nullptr;
        if (!made)
            for (const auto& receiver : context.receivers)
                children->outlineViewNewItemWithFilePromise(*receiver, target.index);
        return true;
    }
    if (!context.fileURLs.empty()) {
        auto* children = asChildren(targetItem.get());
        if (!children)
            return false;
        // The same rule as for promises: a single item made by the handler keeps the URLs from
        // being offered to the target item.
        int made = 0;
        if (handler)
            for (const auto& url : context.fileURLs)
                made += handler->insertNewItemWithFileURL(url, targetItem, target.index) != nullptr;
        if (!made)
            for (const auto& url : context.fileURLs)
                children->outlineViewNewItemWithFileURL(url, target.index);
        return true;
    }
    return false;
}

}
