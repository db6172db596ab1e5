/*
 * Extends QTreeView with filter typing, click tracking, hover, and drag and drop, and leaves the
 * decisions to optional callbacks that are tested before each call. Typed keys and committed input
 * method text go into one filter string, announced by filterChanged. The press handler records the
 * row under the pointer and whether it kept the press from the base class; move and release read
 * that flag. A drag over the view runs through proposeDrop and validateDrop into a stored target,
 * which paintEvent draws and dropEvent hands to acceptDrop.
 */
#include "QZOutlineView/OutlineView.h"

#include "OutlineCellDelegate.h"
#include "QZOutlineView/OutlineItemModel.h"

#include <QContextMenuEvent>

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace QZOutlineView {

OutlineView::OutlineView(QWidget* parent)
    : QTreeView(parent)
    , delegate_(new OutlineCellDelegate(*this))
{
    setItemDelegate(delegate_);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // Clicks and keys open no editor; editRow does so with an explicit edit call, which the
    // triggers do not limit.
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setVerticalScrollMode(ScrollPerPixel);
    // Lets composed text reach inputMethodEvent.
    setAttribute(Qt::WA_InputMethodEnabled);
    setDragEnabled(true);
    setDragDropMode(DragDrop);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false); // the view draws its own, at the target after retargeting
    // Without tracking, moves arrive only while a button is down, and the hover would not follow
    // the pointer.
    viewport()->setMouseTracking(true);
}

OutlineView::~OutlineView() = default;

const TreeNode* OutlineView::treeNodeAt(const QModelIndex& index)
{
    // The cast below holds only for an OutlineItemModel; an index of another model, such as a
    // proxy, gives null.
    if (!index.isValid() || !dynamic_cast<const OutlineItemModel*>(index.model()))
        return nullptr;
    return static_cast<const TreeNode*>(index.internalPointer());
}

const TreeNode* OutlineView::clickedTreeNode() const
{
    return treeNodeAt(clicked_);
}

QModelIndex OutlineView::selectedRow() const
{
    if (!selectionModel())
        return {};
    // The current row wins while it is selected. If it was toggled off with others still selected,
    // the last row the selection model lists is taken, which need not be the lowest on screen.
    QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), current.parent()))
        return current.siblingAtColumn(0);
    auto rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.last();
}

void OutlineView::editRow(const QModelIndex& row)
{
    if (!row.isValid() || !selectionModel())
        return;
    window()->activateWindow();
    selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    edit(row);
}

void OutlineView::reloadData()
{
    delegate_->reload();
    // The layout waits for the event loop, so several reloads in one turn share it, and the
    // callback below runs before it.
    scheduleDelayedItemsLayout();
    viewport()->update();
    if (outlineViewDidReloadData)
        outlineViewDidReloadData();
}

void OutlineView::setModel(QAbstractItemModel* model)
{
    // On a change of model the base class calls reset, so outlineViewDidReloadData runs before the
    // connections below exist.
    QTreeView::setModel(model);
    if (!model)
        return;
    // Nodes go with their rows; their cells follow soon after.
    connect(model, &QAbstractItemModel::rowsRemoved, delegate_, [this] { delegate_->scheduleSweep(); });
    // A reset drops the rows without rowsRemoved, so it needs its own connection.
    connect(model, &QAbstractItemModel::modelReset, delegate_, [this] { delegate_->scheduleSweep(); });
}

void OutlineView::reset()
{
    QTreeView::reset();
    // The clicked row belonged to the old contents; from here clickedTreeNode gives null until the
    // next click.
    clicked_ = QModelIndex();
    if (outlineViewDidReloadData)
        outlineViewDidReloadData();
}

void OutlineView::changeFilter(QString filter)
{
    // Stored before the signal, so a slot that reads the view's filter finds the new text.
    filter_ = std::move(filter);
    emit filterChanged(filter_);
}

void OutlineView::keyPressEvent(QKeyEvent* event)
{
    // Qt on macOS reports Command as ControlModifier and Control as MetaModifier, so either one
    // counts.
    const bool control = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QTreeView::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
        // Escape first empties the filter; only with no filter left does the base class get the
        // key.
        if (filter_.isEmpty())
            QTreeView::keyPressEvent(event);
        else
            changeFilter({});
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing selected the row is invalid and editRow does nothing, but the key is still
        // used up.
        editRow(selectedRow());
        return;
    case Qt::Key_Backspace: {
        if (control)
            return; // delete to the line's start has nothing to act on here
        // With no filter, Backspace asks to remove the selected row. Without such a row it goes on
        // below, where an empty filter stays empty but is still announced.
        if (filter_.isEmpty()) {
            if (const TreeNode* node = treeNodeAt(selectedRow())) {
                if (removeItems)
                    removeItems(*node);
                return;
            }
        }
        QString filter = filter_;
        // A character outside the basic plane takes two units and must go whole: "a😀" has size 3,
        // cut is 2 and "a" stays, while "ab" loses one unit. For an empty filter the minimum in
        // the next line turns the cut of 1 into 0.
        int cut = filter.size() >= 2 && filter.back().isLowSurrogate() && filter.at(filter.size() - 2).isHighSurrogate() ? 2 : 1;
        filter.chop(std::min<int>(cut, int(filter.size())));
        changeFilter(std::move(filter));
        return;
    }
    case Qt::Key_Space:
        // Leaves for the text check below, where control keeps the space out of the filter and the
        // base class gets the key.
        if (control)
            break;
        // A space previews the selected row only while no filter is being typed; after that it is
        // part of the filter.
        if (filter_.isEmpty()) {
            if (const TreeNode* node = treeNodeAt(selectedRow())) {
                if (quicklookItem)
                    quicklookItem(*node);
                return;
            }
        }
        changeFilter(filter_ + QLatin1Char(' '));
        return;
    default:
        break;
    }
    QString text = event->text();
    bool printable = !text.isEmpty() && !control;
    // Surrogates are let through because isPrint rejects each half of a pair on its own, which
    // would shut out emoji.
    for (QChar c : text)
        printable = printable && (c.isPrint() || c.isSurrogate());
    if (printable) {
        changeFilter(filter_ + text);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void OutlineView::inputMethodEvent(QInputMethodEvent* event)
{
    // Text still being composed is left out; only what is committed joins the filter.
    if (!event->commitString().isEmpty())
        changeFilter(filter_ + event->commitString());
    event->accept();
}

void OutlineView::mousePressEvent(QMouseEvent* event)
{
    QModelIndex index = indexAt(event->position().toPoint());
    // Recorded before the branches, so right clicks count too, and a click on empty space stores
    // an invalid index.
    clicked_ = index;
    pressConsumed_ = false;
    if (event->button() == Qt::RightButton) {
        event->accept(); // the menu's row is the clicked one; the selection stays
        pressConsumed_ = true;
        return;
    }
    if (!index.isValid() && allowsDeselection) {
        if (selectionModel())
            selectionModel()->clearSelection();
        event->accept();
        pressConsumed_ = true;
        return;
    }
    QTreeView::mousePressEvent(event);
}

void OutlineView::mouseMoveEvent(QMouseEvent* event)
{
    delegate_->hover(indexAt(event->position().toPoint()));
    // The base class never got this press, so it must not read the moves as a drag or a selection.
    // The hover above is still updated.
    if (pressConsumed_ && event->buttons() != Qt::NoButton)
        return;
    QTreeView::mouseMoveEvent(event);
}

void OutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    // Read and cleared in one step: the release that belongs to a kept press is kept as well, and
    // the next one passes.
    if (std::exchange(pressConsumed_, false)) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void OutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard has no row under the pointer, and an earlier click must not
    // lend it one.
    if (event->reason() != QContextMenuEvent::Mouse)
        clicked_ = QModelIndex();
    else
        clicked_ = indexAt(event->pos());
    if (contextMenuRequested)
        contextMenuRequested(event->globalPos());
    event->accept();
}

bool OutlineView::viewportEvent(QEvent* event)
{
    // No more moves come once the pointer is outside, so the last row would stay hovered without
    // this.
    if (event->type() == QEvent::Leave)
        delegate_->hover({});
    return QTreeView::viewportEvent(event);
}

void OutlineView::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        reloadData(); // light and dark: every row painted afresh
}

void OutlineView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    // The window system also sends show events, for instance when a minimized window returns;
    // those do not count as a new showing.
    if (event->spontaneous())
        return;
    shown_ = true;
    if (outlineViewDidMoveToWindow)
        outlineViewDidMoveToWindow();
}

void OutlineView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Scrolling moves the rows under a resting pointer, and no mouse move reports it.
    recheckHover();
}

void OutlineView::updateGeometries()
{
    QTreeView::updateGeometries();
    // A new layout or size can also put another row under a resting pointer.
    recheckHover();
}

void OutlineView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // A disclosure mark only for a folder with visible children; group rows have none.
    const TreeNode* treeNode = treeNodeAt(index);
    const ItemNode* node = treeNode ? treeNode->representedObject() : nullptr;
    // An index without a node falls through to the base class.
    if (node && (node->isGroup || !node->isFolder() || node->count() == 0))
        return;
    QTreeView::drawBranches(painter, rect, index);
}

std::optional<std::pair<QModelIndex, int>> OutlineView::dropTarget() const
{
    if (!dropShown_)
        return std::nullopt;
    // An index of -1 means on the item itself, not between its children.
    return std::pair<QModelIndex, int>(dropItem_, dropIndex_);
}

void OutlineView::startDrag(Qt::DropActions)
{
    if (!dragData || !selectionModel())
        return;
    QModelIndexList rows = selectionModel()->selectedRows();
    // The selection model promises no order, so the rows are put in the order seen on screen.
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) { return visualRect(a).top() < visualRect(b).top(); });
    // Null cancels the drag. Otherwise the QDrag takes ownership, so each call must return a new
    // object.
    QMimeData* data = dragData(rows);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Nothing is removed when the drag ends: a target outside the outline in effect copies.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void OutlineView::proposeDrop(QPoint position, QModelIndex& item, int& index) const
{
    QModelIndex at = indexAt(position);
    item = QModelIndex();
    index = -1;
    if (!at.isValid())
        return;
    QRect rect = visualRect(at);
    // A row 20 high with its top at 100 has a margin of 5: y 100 to 104 means before it, 115 to
    // 119 after it, and between them on it.
    int margin = std::max(2, rect.height() / 4);
    if (position.y() < rect.top() + margin) {
        item = at.parent();
        index = at.row();
    } else if (position.y() > rect.bottom() - margin && !(isExpanded(at) && model()->rowCount(at) > 0)) {
        // An expanded row with children is left out here: its first child comes right below it,
        // not its next sibling, so its lower edge counts as the row itself.
        item = at.parent();
        index = at.row() + 1;
    } else {
        item = at;
    }
}

bool OutlineView::updateDrop(QDropEvent& event)
{
    QModelIndex item;
    int index;
    proposeDrop(event.position().toPoint(), item, index);
    Qt::DropAction operation = validateDrop ? validateDrop(event, item, index) : Qt::IgnoreAction;
    // A target without an item is refused even if validateDrop names an action, as over empty
    // space or beside a top-level row, unless it was moved to an item.
    bool shown = operation != Qt::IgnoreAction && item.isValid();
    // Compared before the members are overwritten, so a pointer moving within the same target
    // causes no repaint.
    if (shown != dropShown_ || dropItem_ != item || dropIndex_ != index)
        viewport()->update();
    dropShown_ = shown;
    dropItem_ = item;
    dropIndex_ = index;
    if (!shown) {
        event.ignore();
        return false;
    }
    event.setDropAction(operation);
    // Plain accept keeps the action just set; acceptProposedAction would put the proposed one
    // back.
    event.accept();
    return true;
}

void OutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    updateDrop(*event);
    event->accept(); // moves keep coming while the pointer looks for a place
}

void OutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    updateDrop(*event);
}

void OutlineView::dragLeaveEvent(QDragLeaveEvent* event)
{
    dropShown_ = false;
    viewport()->update();
    event->accept();
}

void OutlineView::dropEvent(QDropEvent* event)
{
    // The target is worked out afresh at the drop position. Clearing dropShown_ next only hides
    // the mark; dropItem_ and dropIndex_ stay for acceptDrop.
    bool valid = updateDrop(*event);
    dropShown_ = false;
    viewport()->update();
    if (!valid || !acceptDrop || !acceptDrop(*event, dropItem_, dropIndex_)) {
        event->ignore();
        return;
    }
    event->accept();
}

void OutlineView::paintEvent(QPaintEvent* event)
{
    // The rows come first, so the mark lies on top of them.
    QTreeView::paintEvent(event);
    if (!dropShown_ || !dropItem_.isValid())
        return;
    QPainter painter(viewport());
    QColor color = palette().color(QPalette::Highlight);
    painter.setPen(QPen(color, 2));
    QRect item = visualRect(dropItem_);
    if (dropIndex_ < 0) {
        painter.drawRoundedRect(QRectF(item).adjusted(1, 1, -1, -1), 4, 4);
        return;
    }
    // With 3 children, index 1 draws at the top of child 1 and index 3 below child 2. Without
    // children the line goes under the item, indented as a child would be.
    int count = model()->rowCount(dropItem_);
    int y;
    int x;
    if (dropIndex_ < count) {
        QRect child = visualRect(model()->index(dropIndex_, 0, dropItem_));
        y = child.top();
        x = child.left();
    } else if (count > 0) {
        QRect child = visualRect(model()->index(count - 1, 0, dropItem_));
        // QRect's bottom is the last pixel inside: a row at 20 with height 20 ends at 39, and the
        // line belongs at 40.
        y = child.bottom() + 1;
        x = child.left();
    } else {
        y = item.bottom() + 1;
        x = item.left() + indentation();
    }
    painter.setBrush(color);
    painter.drawEllipse(QPointF(x + 3, y), 3, 3);
    painter.drawLine(QPoint(x + 6, y), QPoint(viewport()->width(), y));
}

void OutlineView::recheckHover()
{
    // Asked of the cursor because the callers have no mouse event. A hidden view or a pointer
    // outside the viewport clears the hover.
    QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    delegate_->hover(isVisible() && viewport()->rect().contains(at) ? indexAt(at) : QModelIndex());
}

}
