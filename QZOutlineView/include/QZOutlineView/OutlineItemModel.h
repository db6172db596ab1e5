#pragma once

#include "QZOutlineView/ItemNode.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <memory>
#include <unordered_set>
#include <vector>

class QTreeView;

namespace QZOutlineView {

/// The node tree as a Qt item model: one column, a row per visible node, the internal pointer of an index is
/// the row's TreeNode. Root items are the top-level (group) rows. Every change the nodes make reaches Qt as
/// row insertions and removals under the parent it belongs to, shown or collapsed. GUI thread only.
class OutlineItemModel : public QAbstractItemModel {
public:
    explicit OutlineItemModel(QObject* parent = nullptr);
    ~OutlineItemModel() override;

    /// Shows `roots` (held strongly) as the top-level rows, with the search text `filter` when present.
    void setItems(std::vector<std::shared_ptr<ItemProtocol>> roots, std::optional<std::string> filter = std::nullopt);
    const std::vector<std::shared_ptr<ItemNode>>& rootNodes() const { return rootNodes_; }
    /// Group nodes for `roots` that mirror into this model; shown once given to setRootNodes.
    std::vector<std::shared_ptr<ItemNode>> makeRootNodes(const std::vector<std::shared_ptr<ItemProtocol>>& roots,
        const std::optional<std::string>& filter);
    /// Shows `nodes` as the top-level rows, in one reset.
    void setRootNodes(std::vector<std::shared_ptr<ItemNode>> nodes);
    /// The view whose expansion the nodes read and change; without one the model keeps its own record.
    void setView(QTreeView* view);

    /// The index of the row that shows `node`; invalid when no row does (a filtered-out parent).
    QModelIndex indexFor(const TreeNode& node) const;
    ItemNode* nodeFor(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Group rows can be neither selected nor edited; the others are both.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    class Sink;
    /// The row of `node` among its parent's visible children (or the roots); -1 when it is not shown.
    int rowOf(const ItemNode& node) const;
    bool isShown(const ItemNode& node) const;

    std::shared_ptr<Sink> sink_;
    std::vector<std::shared_ptr<ItemProtocol>> roots_;
    std::vector<std::shared_ptr<ItemNode>> rootNodes_;
    // By tree node identifier, which no later node reuses, unlike an address.
    std::unordered_set<std::string> expanded_;
    QPointer<QTreeView> view_;
};

}
