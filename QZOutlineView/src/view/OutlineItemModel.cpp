/*
 * Presents trees of ItemNode objects to Qt as a one-column item model and turns the nodes' change
 * notices into Qt's row signals. makeRootNodes builds nodes that report to the shared sink;
 * setRootNodes installs them inside a model reset. An index carries the address of its TreeNode,
 * and nodeFor and indexFor convert between the two. Rows are not stored but searched for in the
 * sibling lists, so a node that cannot be reached from the installed roots has no valid index and
 * its changes raise no signal.
 */
#include "QZOutlineView/OutlineItemModel.h"

#include "QZOutlineView/OutlineSink.h"

#include <QTreeView>

#include <algorithm>

namespace QZOutlineView {

// Nodes from makeRootNodes report here even when their tree is not installed, so each notice has
// to find out whether its node is shown before it touches the model.
class OutlineItemModel::Sink : public OutlineSink {
public:
    explicit Sink(OutlineItemModel& model) : model_(model) { }

    // With a view set, the view's own state decides; the id set answers only when there is no
    // view.
    bool isItemExpanded(const TreeNode& node) override
    {
        if (model_.view_) {
            QModelIndex index = model_.indexFor(node);
            return index.isValid() && model_.view_->isExpanded(index);
        }
        return model_.expanded_.contains(node.id());
    }
    void beginUpdates() override { }
    void endUpdates() override { }
    // Rows came and went through the notices below, before and after each change of a list.
    void removeItem(int, const TreeNode&) override { }
    void insertItem(int, const TreeNode&) override { }
    void expandItem(const TreeNode& node) override
    {
        model_.expanded_.insert(node.id());
        if (model_.view_)
            model_.view_->expand(model_.indexFor(node));
    }
    void collapseItem(const TreeNode& node) override
    {
        model_.expanded_.erase(node.id());
        if (model_.view_)
            model_.view_->collapse(model_.indexFor(node));
    }
    void reloadItem(const TreeNode& node, bool) override
    {
        QModelIndex index = model_.indexFor(node);
        if (index.isValid())
            emit model_.dataChanged(index, index);
    }
    int row(const TreeNode& node) override
    {
        QModelIndex index = model_.indexFor(node);
        return index.isValid() ? index.row() : -1;
    }

    // Asks isShown before the list changes and stores the answer, so that the closing notice makes
    // the matching end call, or none. Qt requires begin and end calls in pairs.
    void childrenWillInsert(const TreeNode& parent, int first, int last) override
    {
        bool shown = model_.isShown(*parent.representedObject());
        announced_.push_back(shown);
        if (shown)
            model_.beginInsertRows(model_.indexFor(parent), first, last);
    }
    void childrenDidInsert(const TreeNode&) override
    {
        if (finish())
            model_.endInsertRows();
    }
    void childrenWillRemove(const TreeNode& parent, int first, int last) override
    {
        bool shown = model_.isShown(*parent.representedObject());
        announced_.push_back(shown);
        if (shown)
            model_.beginRemoveRows(model_.indexFor(parent), first, last);
    }
    void childrenDidRemove(const TreeNode& node) override
    {
        if (finish())
            model_.endRemoveRows();
    }

private:
    // Takes back the latest answer, so nested changes close in reverse order. It must follow a
    // childrenWill call, since back() on an empty vector is undefined.
    bool finish()
    {
        bool shown = announced_.back();
        announced_.pop_back();
        return shown;
    }

    OutlineItemModel& model_;
    std::vector<bool> announced_;
};

OutlineItemModel::OutlineItemModel(QObject* parent)
    : QAbstractItemModel(parent)
    , sink_(std::make_shared<Sink>(*this))
{
}

OutlineItemModel::~OutlineItemModel() = default;

// The swap leaves the old roots in the parameter, which keeps them alive until this returns, after
// the reset is over.
void OutlineItemModel::setItems(std::vector<std::shared_ptr<ItemProtocol>> roots, std::optional<std::string> filter)
{
    auto nodes = makeRootNodes(roots, filter);
    std::swap(roots_, roots);
    setRootNodes(std::move(nodes));
}

std::vector<std::shared_ptr<ItemNode>> OutlineItemModel::makeRootNodes(const std::vector<std::shared_ptr<ItemProtocol>>& roots,
    const std::optional<std::string>& filter)
{
    std::vector<std::shared_ptr<ItemNode>> nodes;
    for (const auto& root : roots)
        nodes.push_back(ItemNode::make(sink_, root, true, nullptr, filter));
    return nodes;
}

void OutlineItemModel::setRootNodes(std::vector<std::shared_ptr<ItemNode>> nodes)
{
    beginResetModel();
    std::swap(rootNodes_, nodes);
    // Ids from the old tree must not mark rows of the new one as open; whoever installs a tree
    // expands it again.
    expanded_.clear();
    endResetModel();
    // The old nodes go after the reset, once no index points at them.
}

void OutlineItemModel::setView(QTreeView* view)
{
    view_ = view;
}

ItemNode* OutlineItemModel::nodeFor(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    return static_cast<const TreeNode*>(index.internalPointer())->representedObject();
}

// A linear search, giving -1 for a parentless node that is not among the installed roots and for a
// child its parent's list does not hold.
int OutlineItemModel::rowOf(const ItemNode& node) const
{
    if (!node.parent()) {
        auto found = std::find_if(rootNodes_.begin(), rootNodes_.end(), [&](const auto& root) { return root.get() == &node; });
        return found == rootNodes_.end() ? -1 : int(found - rootNodes_.begin());
    }
    const auto& siblings = node.parent()->children();
    if (!siblings)
        return -1;
    auto found = std::find(siblings->begin(), siblings->end(), &node);
    return found == siblings->end() ? -1 : int(found - siblings->begin());
}

// Checks every link up to the root: a node still listed by its parent is not shown if the parent
// itself has left the tree.
bool OutlineItemModel::isShown(const ItemNode& node) const
{
    for (const ItemNode* at = &node; at; at = at->parent())
        if (rowOf(*at) < 0)
            return false;
    return true;
}

QModelIndex OutlineItemModel::indexFor(const TreeNode& node) const
{
    ItemNode* itemNode = node.representedObject();
    if (!isShown(*itemNode))
        return {};
    return createIndex(rowOf(*itemNode), 0, const_cast<TreeNode*>(&node));
}

// Rows past the end and leaves without a child list give an invalid index. With 3 children, rows 0
// to 2 succeed and row 3 does not.
QModelIndex OutlineItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid()) {
        if (row >= int(rootNodes_.size()))
            return {};
        return createIndex(row, 0, const_cast<TreeNode*>(&rootNodes_[row]->treeNode()));
    }
    const auto& children = nodeFor(parent)->children();
    if (!children || row >= int(children->size()))
        return {};
    return createIndex(row, 0, const_cast<TreeNode*>(&(*children)[row]->treeNode()));
}

// Roots answer with an invalid index, which is how Qt marks a top-level row.
QModelIndex OutlineItemModel::parent(const QModelIndex& child) const
{
    ItemNode* node = nodeFor(child);
    if (!node || !node->parent())
        return {};
    return indexFor(node->parent()->treeNode());
}

int OutlineItemModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(rootNodes_.size());
    if (parent.column() != 0)
        return 0;
    return nodeFor(parent)->count();
}

int OutlineItemModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool OutlineItemModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant OutlineItemModel::data(const QModelIndex& index, int role) const
{
    ItemNode* node = nodeFor(index);
    if (!node)
        return {};
    auto item = node->item();
    if (!item)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(item->outlineViewItemTitle());
    if (role == Qt::ForegroundRole)
        if (auto color = item->outlineViewItemTitleColor())
            return *color;
    return {};
}

// Group rows take drops but cannot be selected, edited or dragged.
Qt::ItemFlags OutlineItemModel::flags(const QModelIndex& index) const
{
    ItemNode* node = nodeFor(index);
    if (!node)
        return Qt::NoItemFlags;
    if (node->isGroup)
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

}
