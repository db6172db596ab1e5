#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>
#include <optional>
#include <utility>

namespace QZOutlineView {

class OutlineCellDelegate;
class TreeNode;

/// The tree view the outline shows its rows in. Typing while it has focus edits a filter text instead of
/// jumping to rows; Space and Backspace hand the selected row to the owner while no filter is typed; Return
/// edits the selected row's title. Rows are painted by its cell delegate. GUI thread only.
class OutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit OutlineView(QWidget* parent = nullptr);
    ~OutlineView() override;

    /// A press outside every row clears the selection and goes no further.
    bool allowsDeselection = true;

    const QString& filter() const { return filter_; }
    /// Writes the filter without sending filterChanged: the owner's own value coming back.
    void setFilter(const QString& filter) { filter_ = filter; }

    /// Space with no filter typed, given the selected row.
    std::function<void(const TreeNode&)> quicklookItem;
    /// Backspace with no filter typed, given the selected row.
    std::function<void(const TreeNode&)> removeItems;
    /// After every reload of the whole outline (a model reset, a palette change).
    std::function<void()> outlineViewDidReloadData;
    /// Each time the view is shown in a window.
    std::function<void()> outlineViewDidMoveToWindow;
    /// Drag start: the data of the dragged rows (in row order), or null for no drag.
    std::function<QMimeData*(const QModelIndexList& rows)> dragData;
    /// A drag over the view: the proposed target in (`item` with index -1 for a drop on it, else the gap
    /// before child `index`; an invalid item is the root level), the operation out. May move the target.
    std::function<Qt::DropAction(QDropEvent& event, QModelIndex& item, int& index)> validateDrop;
    /// The drop on the validated target; true when it was taken.
    std::function<bool(QDropEvent& event, const QModelIndex& item, int index)> acceptDrop;
    /// The drop target the view shows, while a drag is over it.
    std::optional<std::pair<QModelIndex, int>> dropTarget() const;

    /// A context menu was asked for at a global position (clickedTreeNode() tells the row).
    std::function<void(const QPoint& globalPosition)> contextMenuRequested;

    /// The row last pressed or asked for a context menu; null when that was empty space or the row is gone.
    const TreeNode* clickedTreeNode() const;
    /// The selected row the keys act on: the current row when it is selected, else the last selected row.
    QModelIndex selectedRow() const;
    /// Activates the window, makes `row` the only selection and opens its title editor. An invalid row does
    /// nothing.
    void editRow(const QModelIndex& row);
    /// Lays every row out and paints it afresh (cells made again), then tells outlineViewDidReloadData.
    void reloadData();
    /// Whether the view has been shown in a window.
    bool isInWindow() const { return shown_; }

    OutlineCellDelegate& cellDelegate() const { return *delegate_; }
    /// The tree node a row shows; null for an index of another model.
    static const TreeNode* treeNodeAt(const QModelIndex& index);

    void setModel(QAbstractItemModel* model) override;
    void keyboardSearch(const QString&) override { }
    void reset() override;

signals:
    /// The filter after each change the user typed.
    void filterChanged(const QString& filter);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    void changeFilter(QString filter);
    /// The target a drag at `position` proposes, before validation.
    void proposeDrop(QPoint position, QModelIndex& item, int& index) const;
    /// Validates a drag at the event's position and shows the target; false when refused.
    bool updateDrop(QDropEvent& event);
    /// Hover from where the pointer rests now, for rows that moved under a still pointer.
    void recheckHover();

    QString filter_;
    OutlineCellDelegate* delegate_;
    QPersistentModelIndex clicked_;
    bool shown_ = false;
    // A press this view consumed: its moves and release do not reach the tree view either.
    bool pressConsumed_ = false;
    QPersistentModelIndex dropItem_;
    int dropIndex_ = -1;
    bool dropShown_ = false;
};

}
