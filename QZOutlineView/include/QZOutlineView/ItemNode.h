#pragma once

#include "QZOutlineView/ItemProtocol.h"

#include "Platform/Cancellable.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace QZOutlineView {

class ItemNode;
class OutlineSink;

/// The object the outline holds for a row. It lives exactly as long as its node, so a model index that
/// points at it stays valid until the row is removed. Compared by identity: the item identifiers that the
/// rows show may repeat.
class TreeNode {
public:
    TreeNode(std::string id, ItemNode& node) : id(std::move(id)), representedObject_(&node) { }
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    const std::string id;
    ItemNode* representedObject() const { return representedObject_; }
    /// True when the items behind both tree nodes have the same identifier (or both are gone).
    bool sameItem(const TreeNode& other) const;

    /// The tree nodes of the node's ancestors, root first.
    std::vector<const TreeNode*> ancestorTreeNodes() const;
    /// This tree node, then the subtrees of the visible children in order (pre-order).
    void appendSubtree(std::vector<const TreeNode*>& list) const;

private:
    ItemNode* representedObject_;
};

/// The mirror of one host item: its children as nodes (all of them, and those the filter shows) and the
/// subscriptions that keep them in step with the item. GUI thread only: differences and expansion values are
/// applied on the thread that sends them, which must be the one that made the node.
class ItemNode : public std::enable_shared_from_this<ItemNode> {
public:
    using Children = std::vector<std::shared_ptr<ItemNode>>;

    /// A node for `item` with its subtree built. A filter (even empty) keeps only matching children visible.
    static std::shared_ptr<ItemNode> make(std::weak_ptr<OutlineSink> outline, const std::shared_ptr<ItemProtocol>& item,
        bool isGroup, ItemNode* parent, std::optional<std::string> filter);
    ~ItemNode();
    ItemNode(const ItemNode&) = delete;
    ItemNode& operator=(const ItemNode&) = delete;

    const TreeNode& treeNode() const { return treeNode_; }
    std::shared_ptr<ItemProtocol> item() const { return item_.lock(); }
    ItemNode* parent() const { return parent_; }
    const std::optional<std::string>& filter() const { return filter_; }

    /// Every child the model reports, in model order; absent for an item without children.
    const std::optional<Children>& allChildren() const { return allChildren_; }
    /// The visible children: those of allChildren the filter keeps.
    const std::optional<Children>& children() const { return children_; }
    int count() const { return children_ ? int(children_->size()) : 0; }
    bool isFolder() const;
    bool isLeaf() const { return !isFolder(); }
    bool isGroup = false;
    /// Raised while the node changes the outline, and while the owner writes an expansion state back.
    bool updateInProgress = false;
    std::size_t pendingUpdateCount() const { return pendingChildUpdates_.size(); }

    /// Equal when both items have the same identifier, or both are gone.
    bool operator==(const ItemNode& other) const;

    void drainPendingChildUpdates();
    /// Rebuilds the children from the model and reloads the row with its children.
    void reloadFromModel();
    /// The nodes below whose rows should be expanded (state absent or true), parents first.
    std::vector<ItemNode*> descendantsToExpand() const;
    /// Root first, ending with the parent.
    std::vector<ItemNode*> ancestors() const;
    bool isDescendant(const ItemNode& of) const;
    /// Asks the item to insert `node`'s item at `index` (a negative index: after the visible children).
    void insertChild(const ItemNode& node, int index);

    /// Applies a difference of the item's children (also what the subscription does).
    void childrenChanged(const ChildrenDifference& difference);
    /// Follows a model-driven expansion change (also what the subscription does after the first value).
    void expansionChanged(std::optional<bool> expanded);
    /// Queues an action as a deferred difference would be; for owners that pace their own updates.
    void enqueuePendingChildUpdate(std::function<void()> action) { pendingChildUpdates_.push_back(std::move(action)); }

    /// Drains run at most this many queued actions.
    static constexpr std::size_t drainLimit = 1000;

private:
    ItemNode(std::weak_ptr<OutlineSink> outline, const std::shared_ptr<ItemProtocol>& item, bool isGroup, ItemNode* parent,
        std::optional<std::string> filter);
    void start();
    void buildChildren(const std::string& filter);
    Children filtered(const std::string& filter) const;
    void showChildren(Children visible);
    void applyDifference(const ChildrenDifference& difference);
    bool differenceFits(const ChildrenDifference& difference) const;
    void recordDiagnostic(std::vector<long> offsets, long pending, int reason) const;
    std::shared_ptr<ItemNode> makeChild(const std::shared_ptr<ItemProtocol>& item);

    std::weak_ptr<OutlineSink> outline_;
    std::weak_ptr<ItemProtocol> item_;
    ItemNode* parent_;
    TreeNode treeNode_;
    std::optional<Children> allChildren_;
    std::optional<Children> children_;
    std::deque<std::function<void()>> pendingChildUpdates_;
    bool isDrainingPendingChildUpdates_ = false;
    std::optional<std::string> filter_;
    Platform::AnyCancellable childrenSub_;
    Platform::AnyCancellable expandedSub_;
    std::thread::id thread_ = std::this_thread::get_id();
};

}
