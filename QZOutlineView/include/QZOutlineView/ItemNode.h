#pragma once

#include "QZOutlineView/ItemProtocol.h"

#include "Platform/Cancellable.h"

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
    explicit TreeNode(ItemNode& node) : representedObject_(&node) { }
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    /// A new UUID string, made on first read and kept for the node's life.
    const std::string& id() const;
    ItemNode* representedObject() const { return representedObject_; }
    /// True when the items behind both tree nodes have the same identifier (or both are gone).
    bool sameItem(const TreeNode& other) const;

    /// The tree nodes of the node's ancestors, root first.
    std::vector<const TreeNode*> ancestorTreeNodes() const;
    /// This tree node, then the subtrees of the visible children in order (pre-order).
    void appendSubtree(std::vector<const TreeNode*>& list) const;

private:
    ItemNode* representedObject_;
    mutable std::string id_;
};

/// The mirror of one host item: its children as nodes (all of them, and those the filter shows) and the
/// subscriptions that keep them in step with the item. GUI thread only: differences and expansion values are
/// applied on the thread that sends them, which must be the one that made the node.
class ItemNode : public std::enable_shared_from_this<ItemNode> {
public:
    /// Child nodes in order; the node owns them.
    using Children = std::vector<ItemNode*>;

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
    /// The visible children: those of allChildren the filter keeps (allChildren itself without a filter).
    const std::optional<Children>& children() const { return filtering() ? children_ : allChildren_; }
    int count() const { return children() ? int(children()->size()) : 0; }
    bool isFolder() const;
    bool isLeaf() const { return !isFolder(); }
    bool isGroup = false;
    /// Raised while the node changes the outline, and while the owner writes an expansion state back.
    bool updateInProgress = false;
    std::size_t pendingUpdateCount() const { return pendingChildUpdates_.size() - pendingHead_; }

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

    /// Whether a filter (lower-cased, not empty) keeps `child`: a group row, an item whose lower-cased
    /// searchable text contains it (a gone item has the empty text), or a node that keeps a visible child.
    static bool keptByFilter(const ItemNode& child, const std::string& lowercasedFilter);

    /// Drains run at most this many queued actions.
    static constexpr std::size_t drainLimit = 1000;

private:
    ItemNode(std::weak_ptr<OutlineSink> outline, const std::shared_ptr<ItemProtocol>& item, bool isGroup, ItemNode* parent,
        std::optional<std::string> filter);
    void start();
    bool filtering() const { return filter_ && !filter_->empty(); }
    /// Takes ownership of a new child node.
    ItemNode* adopt(std::shared_ptr<ItemNode> node);
    /// Gives up ownership of a child node, which the caller releases once the outline no longer shows it.
    std::shared_ptr<ItemNode> release(ItemNode* node);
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
    std::optional<Children> children_; // kept only while a filter is in force
    // Ownership of the children, in no order: the two ordered lists shift plain pointers.
    std::vector<std::shared_ptr<ItemNode>> owned_;
    std::size_t ownedSlot_ = 0;
    // A queue: actions run from pendingHead_ on.
    std::vector<std::function<void()>> pendingChildUpdates_;
    std::size_t pendingHead_ = 0;
    bool isDrainingPendingChildUpdates_ = false;
    std::optional<std::string> filter_;
    Platform::AnyCancellable childrenSub_;
    Platform::AnyCancellable expandedSub_;
    std::thread::id thread_ = std::this_thread::get_id();
};

}
