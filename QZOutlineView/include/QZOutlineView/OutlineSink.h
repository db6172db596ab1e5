#pragma once

namespace QZOutlineView {

class TreeNode;

/// What a node tells the outline that shows it. The first group are the outline's own messages, each for a
/// single row with no animation. The second group are structural notices that a Qt item model needs and an
/// outline view of rows does not: every change of a node's visible children, announced before and after,
/// also under collapsed nodes.
class OutlineSink {
public:
    virtual ~OutlineSink() = default;

    virtual bool isItemExpanded(const TreeNode& node) = 0;
    virtual void beginUpdates() = 0;
    virtual void endUpdates() = 0;
    virtual void removeItem(int index, const TreeNode& parent) = 0;
    virtual void insertItem(int index, const TreeNode& parent) = 0;
    virtual void expandItem(const TreeNode& node) = 0;
    virtual void collapseItem(const TreeNode& node) = 0;
    virtual void reloadItem(const TreeNode& node, bool reloadChildren) = 0;
    /// The row that shows the node, or -1 when none does.
    virtual int row(const TreeNode& node) = 0;

    virtual void childrenWillInsert(const TreeNode& parent, int first, int last) = 0;
    virtual void childrenDidInsert(const TreeNode& parent) = 0;
    virtual void childrenWillRemove(const TreeNode& parent, int first, int last) = 0;
    virtual void childrenDidRemove(const TreeNode& parent) = 0;
};

}
