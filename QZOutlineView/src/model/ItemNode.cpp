/*
 * Mirrors a tree of model items as nodes and reports changes in their children to an outline. A
 * node owns its child nodes but holds its item and the outline weakly, so both are locked on use
 * and may be gone. allChildren_ lists the children in model order; while a filter is set,
 * children_ holds those that pass it, and row numbers refer to that shorter list. Differences sent
 * by the model run through childrenChanged, which applies one at a time and queues those that
 * arrive meanwhile. When a difference cannot be applied or the queue does not settle, the children
 * are rebuilt from the model.
 */
#include "QZOutlineView/ItemNode.h"

#include "QZOutlineView/OutlineSink.h"
#include "QZOutlineView/OutlineUpdateDiagnostics.h"

#include "Platform/TextCase.h"
#include "Platform/UUID.h"

#include <algorithm>
#include <cassert>
#include <thread>
#include <unordered_set>

namespace QZOutlineView {

// The default for items without a picture of their own: the task finishes at once with no image.
Platform::Task<std::optional<QImage>> ItemProtocol::outlineViewItemGenerateImage()
{
    co_return std::nullopt;
}

const std::string& TreeNode::id() const
{
    // Made on the first call and then kept, so a node has the same id for as long as it lives.
    if (id_.empty())
        id_ = Platform::UUID::random().uuidString();
    return id_;
}

// Compares by item identifier, not by address, so two nodes for the same item are equal. Two nodes
// whose items are both gone also count as equal; one gone and one alive do not.
bool TreeNode::sameItem(const TreeNode& other) const
{
    auto mine = representedObject_->item();
    auto theirs = other.representedObject_->item();
    if (!mine || !theirs)
        return !mine && !theirs;
    return mine->outlineViewItemIdentifier() == theirs->outlineViewItemIdentifier();
}

std::vector<const TreeNode*> TreeNode::ancestorTreeNodes() const
{
    std::vector<const TreeNode*> result;
    for (auto* node : representedObject_->ancestors())
        result.push_back(&node->treeNode());
    return result;
}

// Lists this node before its children, depth first, so a parent comes before everything below it.
void TreeNode::appendSubtree(std::vector<const TreeNode*>& list) const
{
    list.push_back(this);
    if (const auto& children = representedObject_->children())
        for (auto* child : *children)
            child->treeNode().appendSubtree(list);
}

ItemNode::ItemNode(std::weak_ptr<OutlineSink> outline, const std::shared_ptr<ItemProtocol>& item, bool isGroup, ItemNode* parent,
    std::optional<std::string> filter)
    : isGroup(isGroup)
    , outline_(std::move(outline))
    , item_(item)
    , parent_(parent)
    , treeNode_(*this)
    , filter_(std::move(filter))
{
}

ItemNode::~ItemNode()
{
    // A child kept alive elsewhere must not reach back into a node that is gone.
    for (auto& child : owned_)
        child->parent_ = nullptr;
}

// The only way to get a working node: start() needs weak_from_this(), which yields nothing useful
// until a shared_ptr owns the object, so it cannot run in the constructor.
std::shared_ptr<ItemNode> ItemNode::make(std::weak_ptr<OutlineSink> outline, const std::shared_ptr<ItemProtocol>& item,
    bool isGroup, ItemNode* parent, std::optional<std::string> filter)
{
    std::shared_ptr<ItemNode> node(new ItemNode(std::move(outline), item, isGroup, parent, std::move(filter)));
    node->start();
    return node;
}

// The child inherits this node's filter, and make() starts it, so its whole subtree is built and
// filtered before it is returned.
std::shared_ptr<ItemNode> ItemNode::makeChild(const std::shared_ptr<ItemProtocol>& item)
{
    return make(outline_, item, false, this, filter_);
}

// Records the node's index in owned_, which lets release() find it without a search. The slot says
// nothing about the order of rows.
ItemNode* ItemNode::adopt(std::shared_ptr<ItemNode> node)
{
    node->ownedSlot_ = owned_.size();
    owned_.push_back(std::move(node));
    return owned_.back().get();
}

// Fills the hole with the last node rather than shifting the rest. With owned_ = [A, B, C],
// releasing A moves C to slot 0 and leaves [C, B]. The moved node's ownedSlot_ must be updated
// too, or its own release would take out the wrong node.
std::shared_ptr<ItemNode> ItemNode::release(ItemNode* node)
{
    std::size_t slot = node->ownedSlot_;
    std::shared_ptr<ItemNode> released = std::move(owned_[slot]);
    if (slot + 1 != owned_.size()) {
        owned_[slot] = std::move(owned_.back());
        owned_[slot]->ownedSlot_ = slot;
    }
    owned_.pop_back();
    return released;
}

void ItemNode::start()
{
    // The item must stay locked in this local: children is a raw pointer into it and is used to
    // the end of the method.
    auto item = item_.lock();
    auto* children = asChildren(item.get());
    if (!children)
        return;
    // The subscriptions belong to this node, so their callbacks hold it weakly; a strong pointer
    // could keep the node alive through its own members.
    std::weak_ptr<ItemNode> weak = weak_from_this();
    if (auto publisher = children->outlineViewChildrenChanged())
        childrenSub_ = publisher->sink([weak](const ChildrenDifference& difference) {
            if (auto node = weak.lock())
                node->childrenChanged(difference);
        });
    if (auto publisher = children->outlineViewItemIsExpandedPublisher()) {
        // Kept behind a pointer because a lambda's captures are const in its call operator, and so
        // that copies of the callback share one flag.
        auto first = std::make_shared<bool>(true);
        expandedSub_ = publisher->sink([weak, first](const std::optional<bool>& expanded) {
            if (std::exchange(*first, false))
                return; // the current state, which the outline already shows
            if (auto node = weak.lock())
                node->expansionChanged(expanded);
        });
    }
    // Nobody shows this node yet: its lists are set without notices.
    Children all;
    for (const auto& child : children->outlineViewCurrentChildren())
        all.push_back(adopt(makeChild(child)));
    allChildren_ = std::move(all);
    if (filtering())
        children_ = filtered(*filter_);
}

bool ItemNode::isFolder() const
{
    auto item = item_.lock();
    auto* children = asChildren(item.get());
    return children && children->outlineViewItemIsFolder();
}

bool ItemNode::operator==(const ItemNode& other) const
{
    return treeNode_.sameItem(other.treeNode_);
}

// Children are filtered before their parents, so a folder's count is already known here.
bool ItemNode::keptByFilter(const ItemNode& child, const std::string& needle)
{
    // Groups stay whatever their text, and so does a folder with at least one child left, since
    // otherwise a match deeper down would have no path to it.
    if (child.isGroup || child.count() >= 1)
        return true;
    // The needle has to arrive in lower case; only the searchable text is lowered here. A node
    // whose item is gone does not match.
    auto item = child.item();
    return item && Platform::lowercased(item->outlineViewItemSearchableText()).find(needle) != std::string::npos;
}

ItemNode::Children ItemNode::filtered(const std::string& filter) const
{
    if (!allChildren_)
        return {};
    if (filter.empty())
        return *allChildren_;
    std::string needle = Platform::lowercased(filter);
    Children visible;
    for (auto* child : *allChildren_)
        if (keptByFilter(*child, needle))
            visible.push_back(child);
    return visible;
}

// With current [a, b, c, d] and visible [a, d, e], b and c leave as one run, rows 1 to 2, giving
// [a, d]; then e arrives as row 2. Nodes are matched by address.
void ItemNode::showChildren(Children visible)
{
    // Both lists follow allChildren's order: take out the runs that leave, then put in the runs that arrive,
    // each announced to the outline before and after. The nodes stay alive meanwhile: their owner releases
    // them only after this.
    auto outline = outline_.lock();
    Children& current = *children_;
    std::unordered_set<const ItemNode*> staying(visible.begin(), visible.end());
    // Runs from the back, so the rows still to be examined keep their numbers after each erase.
    for (int last = int(current.size()) - 1; last >= 0;) {
        if (staying.contains(current[last])) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !staying.contains(current[first - 1]))
            --first;
        if (outline)
            outline->childrenWillRemove(treeNode_, first, last);
        current.erase(current.begin() + first, current.begin() + last + 1);
        if (outline)
            outline->childrenDidRemove(treeNode_);
        last = first - 1;
    }
    for (std::size_t k = 0; k < visible.size();) {
        if (k < current.size() && current[k] == visible[k]) {
            ++k;
            continue;
        }
        // The arriving run ends at the node now shown at k. When k is past the end of current,
        // next is null and the run takes in all that is left of visible.
        const ItemNode* next = k < current.size() ? current[k] : nullptr;
        std::size_t end = k;
        while (end < visible.size() && visible[end] != next)
            ++end;
        if (outline)
            outline->childrenWillInsert(treeNode_, int(k), int(end) - 1);
        current.insert(current.begin() + long(k), visible.begin() + long(k), visible.begin() + long(end));
        if (outline)
            outline->childrenDidInsert(treeNode_);
        k = end;
    }
}

// Replaces every child node with a new one, even for items that did not change. Because the old
// nodes are still alive, no new node can share an address with one of them, and showChildren takes
// all old rows out before it puts the new ones in.
void ItemNode::buildChildren(const std::string& filter)
{
    auto item = item_.lock();
    auto* model = asChildren(item.get());
    if (!model)
        return;
    auto outline = outline_.lock();
    // The old nodes live until the outline has let go of their rows.
    std::vector<std::shared_ptr<ItemNode>> old = std::move(owned_);
    owned_.clear();
    Children all;
    for (const auto& child : model->outlineViewCurrentChildren())
        all.push_back(adopt(makeChild(child)));
    if (filtering()) {
        allChildren_ = std::move(all);
        showChildren(filtered(filter));
        return;
    }
    if (!allChildren_->empty()) {
        if (outline)
            outline->childrenWillRemove(treeNode_, 0, int(allChildren_->size()) - 1);
        allChildren_->clear();
        if (outline)
            outline->childrenDidRemove(treeNode_);
    }
    if (!all.empty()) {
        if (outline)
            outline->childrenWillInsert(treeNode_, 0, int(all.size()) - 1);
        allChildren_ = std::move(all);
        if (outline)
            outline->childrenDidInsert(treeNode_);
    }
}

// The outline or the model may send another difference while one is being applied. That one is
// copied into the queue, since applying it at once would alter the lists in the middle of a
// change.
void ItemNode::childrenChanged(const ChildrenDifference& difference)
{
    assert(std::this_thread::get_id() == thread_ && "children differences are sent on the outline's thread");
    if (updateInProgress) {
        pendingChildUpdates_.push_back([weak = weak_from_this(), difference] {
            if (auto node = weak.lock())
                node->childrenChanged(difference);
        });
        return;
    }
    updateInProgress = true;
    applyDifference(difference);
    updateInProgress = false;
    drainPendingChildUpdates();
}

// Each action calls childrenChanged, which calls this method again; the flag makes that inner call
// return, so the queue is worked off by one loop rather than by recursion.
void ItemNode::drainPendingChildUpdates()
{
    if (isDrainingPendingChildUpdates_)
        return;
    isDrainingPendingChildUpdates_ = true;
    std::size_t ran = 0;
    while (pendingUpdateCount() > 0 && ran < drainLimit) {
        // The action is moved out before it runs, because running it can append to the vector or
        // erase from it. Advancing pendingHead_ also keeps finished entries out of the pending
        // count.
        auto action = std::move(pendingChildUpdates_[pendingHead_++]);
        action();
        ++ran;
    }
    // Work is left here only when drainLimit was reached, which happens when updates keep causing
    // new ones.
    bool runaway = pendingUpdateCount() > 0;
    if (runaway)
        recordDiagnostic({}, long(pendingUpdateCount()), int(OutlineUpdateDiagnostic::Reason::runawayQueue));
    pendingChildUpdates_.clear();
    pendingHead_ = 0;
    isDrainingPendingChildUpdates_ = false;
    // The dropped updates leave the rows behind the model: rebuild them from it.
    if (runaway)
        reloadFromModel();
}

void ItemNode::recordDiagnostic(std::vector<long> offsets, long pending, int reason) const
{
    auto item = item_.lock();
    auto* model = asChildren(item.get());
    OutlineUpdateDiagnostic diagnostic;
    if (item)
        diagnostic.parentIdentifier = item->outlineViewItemIdentifier();
    // A model count of -1 means the item is gone or has no children interface, as distinct from 0
    // for an empty list.
    diagnostic.modelCount = model ? long(model->outlineViewCurrentChildren().size()) : -1;
    diagnostic.outlineCount = allChildren_ ? long(allChildren_->size()) : 0;
    diagnostic.diffOffsets = std::move(offsets);
    diagnostic.pendingUpdates = pending;
    diagnostic.reason = OutlineUpdateDiagnostic::Reason(reason);
    OutlineUpdateDiagnostics::record(std::move(diagnostic));
}

// A dry run of the offsets in the order applyDifference uses, changing nothing. With 3 children,
// removals at 0 and 2 are tested as 2 < 3, then 0 < 2, leaving 1. An insertion at 1 then fits, as
// an offset equal to the count appends, while a following one at 3 does not, the count being 2.
bool ItemNode::differenceFits(const ChildrenDifference& difference) const
{
    long n = allChildren_ ? long(allChildren_->size()) : 0;
    for (auto removal = difference.removals.rbegin(); removal != difference.removals.rend(); ++removal) {
        if (long(removal->offset) >= n)
            return false;
        --n;
    }
    for (const auto& insertion : difference.insertions) {
        if (long(insertion.offset) > n)
            return false;
        ++n;
    }
    return true;
}

void ItemNode::applyDifference(const ChildrenDifference& difference)
{
    // Keeps this node alive should a call to the outline drop its last other owner.
    auto self = shared_from_this();
    auto outline = outline_.lock();
    if (!outline || !allChildren_)
        return;

    std::vector<long> offsets;
    for (auto removal = difference.removals.rbegin(); removal != difference.removals.rend(); ++removal)
        offsets.push_back(long(removal->offset));
    for (const auto& insertion : difference.insertions)
        offsets.push_back(long(insertion.offset));
    // Checked before any row is touched, so a bad difference is never half applied. The queued
    // ones are dropped with it: the rebuild reads the model's current children, and applying them
    // on top of that would count changes twice.
    if (!differenceFits(difference)) {
        long pending = long(pendingUpdateCount());
        pendingChildUpdates_.erase(pendingChildUpdates_.begin() + long(pendingHead_), pendingChildUpdates_.end());
        recordDiagnostic(std::move(offsets), pending, int(OutlineUpdateDiagnostic::Reason::offsetOutOfRange));
        reloadFromModel();
        return;
    }

    // Read once, before the updates begin, so that all steps below act on the same state.
    bool wasExpanded = outline->isItemExpanded(treeNode_);
    outline->beginUpdates();
    // Removed nodes stay alive until their rows are gone from the outline.
    std::vector<std::shared_ptr<ItemNode>> released;
    for (auto removal = difference.removals.rbegin(); removal != difference.removals.rend(); ++removal) {
        ItemNode* node = (*allChildren_)[removal->offset];
        // The visible row of the node at that offset, found by identity: identifiers may repeat among rows.
        // Without a filter the visible list is allChildren itself.
        int j = int(removal->offset);
        // Without a filter this points at allChildren_ itself, so the erase below already updates
        // it; that is why the separate erase further down runs only while filtering.
        Children* visible = &*allChildren_;
        if (filtering()) {
            visible = &*children_;
            auto found = std::find(visible->begin(), visible->end(), node);
            j = found == visible->end() ? -1 : int(found - visible->begin());
        }
        // A child hidden by the filter has no row: it leaves allChildren_ and owned_ without a
        // notice to the outline.
        if (j >= 0) {
            outline->childrenWillRemove(treeNode_, j, j);
            visible->erase(visible->begin() + j);
            outline->childrenDidRemove(treeNode_);
            if (wasExpanded)
                outline->removeItem(j, treeNode_);
        }
        if (filtering())
            allChildren_->erase(allChildren_->begin() + long(removal->offset));
        released.push_back(release(node));
    }
    for (const auto& insertion : difference.insertions) {
        ItemNode* node = adopt(makeChild(insertion.element));
        int j = int(insertion.offset);
        Children* visible = &*allChildren_;
        if (filtering()) {
            allChildren_->insert(allChildren_->begin() + long(insertion.offset), node);
            visible = &*children_;
            // The filter is fixed, so only the new child's visibility is new; its row follows the visible
            // children that come before it in allChildren.
            j = -1;
            if (keptByFilter(*node, Platform::lowercased(*filter_))) {
                std::size_t visibleBefore = 0;
                // Walks both lists together and counts the visible children already passed. With
                // allChildren_ [a, b, X, c], X new at offset 2 and visible [a, c]: a matches, b
                // does not, so X becomes row 1, between a and c.
                for (std::size_t i = 0; i < insertion.offset && visibleBefore < visible->size(); ++i)
                    visibleBefore += (*visible)[visibleBefore] == (*allChildren_)[i];
                j = int(visibleBefore);
            }
        }
        if (j >= 0) {
            outline->childrenWillInsert(treeNode_, j, j);
            visible->insert(visible->begin() + j, node);
            outline->childrenDidInsert(treeNode_);
            if (wasExpanded)
                outline->insertItem(j, treeNode_);
        }
        auto* model = asChildren(insertion.element.get());
        // An item that states no expansion counts as expanded. Nothing is expanded below a parent
        // that was itself collapsed.
        if (model && model->outlineViewItemIsExpanded().value_or(true) && wasExpanded) {
            outline->expandItem(node->treeNode());
            for (auto* descendant : node->descendantsToExpand())
                outline->expandItem(descendant->treeNode());
        }
    }
    if (wasExpanded)
        outline->reloadItem(treeNode_, false);
    outline->endUpdates();
}

// Compares with what the outline shows and acts only on a difference. A value that arrives during
// an update is dropped, not queued, so an expansion that makes the model publish again does not
// loop back.
void ItemNode::expansionChanged(std::optional<bool> expanded)
{
    assert(std::this_thread::get_id() == thread_ && "expansion values are sent on the outline's thread");
    auto outline = outline_.lock();
    if (!expanded || !outline || updateInProgress)
        return;
    updateInProgress = true;
    bool shown = outline->isItemExpanded(treeNode_);
    if (*expanded && !shown)
        outline->expandItem(treeNode_);
    else if (!*expanded && shown)
        outline->collapseItem(treeNode_);
    updateInProgress = false;
    // Expanding or collapsing may have caused children differences, which were queued while
    // updateInProgress was set.
    drainPendingChildUpdates();
}

// The nodes are rebuilt even if this one has no row at present. The rebuilt nodes are new to the
// outline, so expansion has to be applied again from what the model states.
void ItemNode::reloadFromModel()
{
    auto item = item_.lock();
    auto outline = outline_.lock();
    if (!asChildren(item.get()) || !outline)
        return;
    buildChildren(filter_.value_or(""));
    if (outline->row(treeNode_) >= 0) {
        outline->reloadItem(treeNode_, true);
        if (outline->isItemExpanded(treeNode_))
            for (auto* descendant : descendantsToExpand())
                outline->expandItem(descendant->treeNode());
    }
}

// Puts the kept children of this level first and then what lies below each, so a parent is
// expanded before its descendants: A and B with A1 under A give [A, B, A1]. A child that is not to
// be expanded cuts off its whole subtree.
std::vector<ItemNode*> ItemNode::descendantsToExpand() const
{
    std::vector<ItemNode*> kept;
    if (const auto& visible = children())
        for (auto* child : *visible) {
            auto item = child->item();
            auto* model = asChildren(item.get());
            if (model && model->outlineViewItemIsExpanded().value_or(true))
                kept.push_back(child);
        }
    std::vector<ItemNode*> result = kept;
    for (auto* node : kept) {
        auto below = node->descendantsToExpand();
        result.insert(result.end(), below.begin(), below.end());
    }
    return result;
}

// Ordered from the root down, with the direct parent last.
std::vector<ItemNode*> ItemNode::ancestors() const
{
    if (!parent_)
        return {};
    auto result = parent_->ancestors();
    result.push_back(parent_);
    return result;
}

// Compares by item identifier, so it also holds for a different node of the same item. A node is
// not counted as its own descendant through this walk, which starts at the parent.
bool ItemNode::isDescendant(const ItemNode& of) const
{
    for (auto* ancestor = parent_; ancestor; ancestor = ancestor->parent_)
        if (*ancestor == of)
            return true;
    return false;
}

// Changes only the model; the node lists follow when the model publishes its difference. A
// negative index stands for the end.
void ItemNode::insertChild(const ItemNode& node, int index)
{
    auto item = item_.lock();
    auto* model = asChildren(item.get());
    if (!model)
        return;
    if (index < 0)
        index = count();
    if (auto inserted = node.item())
        model->outlineViewInsertItem(inserted, index);
}

}
