/*
 * Joins a search row, a tree view, a "Nothing found" label and the item model into one widget, and
 * keeps filter, selection and expansion in step between the host's items and the view. setItems
 * builds an unfiltered node tree that is kept; refreshFilteredItems installs either that tree or a
 * fresh filtered one. Until the outline is in a window nothing is installed, and a requested
 * selection waits. The selection is held as weak node references, compared with the view's rows in
 * selectionDidChange so that the host hears only of real differences.
 */
#include "QZOutlineView/OutlineVC.h"

#include "OutlineCellDelegate.h"
#include "QZOutlineView/ItemNode.h"
#include "QZOutlineView/OutlineItemModel.h"
#include "QZOutlineView/OutlineView.h"
#include "QZOutlineView/OutlineViewHandler.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace QZOutlineView {

namespace {

/// A soft shadow along the top of the outline while its rows are scrolled up under it.
class ShadowBand final : public QWidget {
public:
    explicit ShadowBand(QAbstractScrollArea& area)
        : QWidget(&area)
        , area_(area)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
        connect(area.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
        area.installEventFilter(this);
    }
    static constexpr int height = 20;
    // Follows the viewport's place and size and shows the band only once the content is scrolled.
    // It hides QWidget::update, so the repaint has to be asked for by its full name.
    void update()
    {
        QRect viewport = area_.viewport()->geometry();
        setGeometry(viewport.x(), viewport.y(), viewport.width(), height);
        setVisible(area_.verticalScrollBar()->value() > 0);
        raise();
        QWidget::update();
    }

protected:
    // Returns false so that the scroll area still handles the event itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::PaletteChange)
            update();
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        // Dark palettes need a stronger shadow: the top alpha is 51 below lightness 128 and 25
        // otherwise, fading to 0 at the bottom.
        double opacity = area_.palette().color(QPalette::Window).lightness() < 128 ? 0.2 : 0.1;
        QLinearGradient gradient(0, 0, 0, height);
        gradient.setColorAt(0, QColor(0, 0, 0, int(255 * opacity)));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        QPainter(this).fillRect(rect(), gradient);
    }

private:
    QAbstractScrollArea& area_;
};

}

OutlineVC::OutlineVC(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    searchRow_ = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchRow_);
    searchLayout->setContentsMargins(6, 3, 6, 3);
    searchLayout->setSpacing(4);
    searchField_ = new QLineEdit(searchRow_);
    searchField_->setPlaceholderText(tr("Search"));
    searchField_->setClearButtonEnabled(true);
    searchLayout->addWidget(searchField_);
    rightButton_Widget_ = new QToolButton(searchRow_);
    rightButton_Widget_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    rightButton_Widget_->setAutoRaise(true);
    searchLayout->addWidget(rightButton_Widget_);
    searchOpacity_ = new QGraphicsOpacityEffect(searchRow_);
    searchOpacity_->setOpacity(1);
    searchRow_->setGraphicsEffect(searchOpacity_);
    searchRow_->setFixedHeight(searchFieldShownRoom);
    layout->addWidget(searchRow_);

    model_ = new OutlineItemModel(this);
    outline_ = new OutlineView(this);
    outline_->setModel(model_);
    model_->setView(outline_);
    outline_->cellDelegate().rowHeight = defaultRowHeight_;
    new ShadowBand(*outline_);
    layout->addWidget(outline_, 1);

    auto* nothingFound = new QLabel(tr("Nothing found"), this);
    nothingFound->setAlignment(Qt::AlignCenter);
    nothingFound->setForegroundRole(QPalette::PlaceholderText);
    nothingFound_ = nothingFound;
    nothingFound_->hide();
    layout->addWidget(nothingFound_, 1);

    menu_ = new QMenu(this);

    outline_->quicklookItem = [this](const TreeNode&) { toggleQuickLook(); };
    outline_->removeItems = [this](const TreeNode&) { removeSelectedItems(); };
    outline_->outlineViewDidReloadData = [this] { applySelection(std::nullopt, false); };
    outline_->outlineViewDidMoveToWindow = [this] {
        if (isWaitingForWindowToPopulate_ && outline_->isInWindow())
            refreshFilteredItems();
    };
    // The menu is emptied and refilled for each request, and not opened when the host adds
    // nothing.
    outline_->contextMenuRequested = [this](const QPoint& at) {
        menu_->clear();
        menuNeedsUpdate();
        if (!menu_->isEmpty())
            menu_->popup(at);
    };

    // Typing in either place sets the filter; writing it into the other sends nothing back.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) { setFilter(text.toStdString()); });
    connect(outline_, &OutlineView::filterChanged, this, [this](const QString& text) { setFilter(text.toStdString()); });
    connect(rightButton_Widget_, &QToolButton::clicked, this, [this] { rightButtonClicked(); });
    // The selection model exists only since setModel above, and another setModel would replace it
    // and leave this connection behind.
    connect(outline_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionDidChange(); });
    connect(outline_, &QTreeView::expanded, this, [this](const QModelIndex& index) { expansionChanged(index, true); });
    connect(outline_, &QTreeView::collapsed, this, [this](const QModelIndex& index) { expansionChanged(index, false); });

    installDragAndDrop();
    applySearchFieldVisibility();
    applyRightButton();
}

// The child widgets are destroyed by the QWidget base, after this class's own members. Clearing
// the callbacks first keeps the outline from calling into a controller that is half gone.
OutlineVC::~OutlineVC()
{
    outline_->quicklookItem = nullptr;
    outline_->removeItems = nullptr;
    outline_->outlineViewDidReloadData = nullptr;
    outline_->outlineViewDidMoveToWindow = nullptr;
    outline_->contextMenuRequested = nullptr;
    outline_->dragData = nullptr;
    outline_->validateDrop = nullptr;
    outline_->acceptDrop = nullptr;
}

void OutlineVC::setItems(Items items)
{
    items_ = std::move(items);
    rebuildAllItems();
}

// Turning search off leaves filter_ in place but ignored, so turning it on again brings back the
// filtered tree.
void OutlineVC::setEnableSearch(bool enable)
{
    enableSearch_ = enable;
    applySearchFieldVisibility();
    refreshFilteredItems();
}

void OutlineVC::setAutoHideSearchField(bool autoHide)
{
    autoHideSearchField_ = autoHide;
    applySearchFieldVisibility();
}

void OutlineVC::setRightButton(ButtonType button)
{
    rightButton_ = button;
    applyRightButton();
}

void OutlineVC::setHandler(std::weak_ptr<OutlineViewHandler> handler)
{
    handler_ = handler;
    outline_->cellDelegate().handler = std::move(handler);
}

// The new height takes effect only when the view lays its rows out again.
void OutlineVC::setDefaultRowHeight(int height)
{
    defaultRowHeight_ = height;
    outline_->cellDelegate().rowHeight = height;
    outline_->doItemsLayout();
}

void OutlineVC::setEnableFontAwesome(bool enable)
{
    enableFontAwesome_ = enable;
    outline_->cellDelegate().enableFontAwesome = enable;
    outline_->cellDelegate().reload();
    outline_->viewport()->update();
}

OutlineVC::Item OutlineVC::clickedItem() const
{
    const TreeNode* node = outline_->clickedTreeNode();
    return node ? node->representedObject()->item() : nullptr;
}

// An unset filter and an empty one give the same result. The field is written only when its text
// differs, because setText moves the cursor to the end, which would disturb typing in the middle
// of a word.
void OutlineVC::setFilter(std::optional<std::string> filter)
{
    filter_ = std::move(filter);
    QString text = QString::fromStdString(filter_.value_or(std::string()));
    outline_->setFilter(text);
    if (searchField_->text() != text)
        searchField_->setText(text);
    refreshFilteredItems();
}

void OutlineVC::allowsMultipleSelection(bool allows)
{
    outline_->setSelectionMode(allows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void OutlineVC::allowsDeselection(bool allows)
{
    allowsDeselection_ = allows;
    outline_->allowsDeselection = allows;
}

// Selection goes by identifier, not by object, so several rows with the same identifier are all
// selected. Null items are skipped.
void OutlineVC::setSelectedItems(const Items& items)
{
    std::vector<std::string> identifiers;
    for (const auto& item : items)
        if (item)
            identifiers.push_back(item->outlineViewItemIdentifier());
    applySelection(std::move(identifiers), true);
}

void OutlineVC::setSelectedItemIdentifiers(const std::vector<std::string>& identifiers)
{
    applySelection(identifiers, true);
}

// Nodes that have been destroyed drop out, so the result can be shorter than selectedTreeNodes_;
// selectionDidChange relies on that difference.
std::vector<const TreeNode*> OutlineVC::selectedTreeNodes() const
{
    std::vector<const TreeNode*> nodes;
    for (const auto& weak : selectedTreeNodes_)
        if (auto node = weak.lock())
            nodes.push_back(&node->treeNode());
    return nodes;
}

OutlineVC::Items OutlineVC::itemsOf(const std::vector<const TreeNode*>& nodes) const
{
    Items items;
    for (const TreeNode* node : nodes)
        if (auto item = node->representedObject()->item())
            items.push_back(std::move(item));
    return items;
}

OutlineVC::Items OutlineVC::currentlySelectedItems() const
{
    return itemsOf(selectedTreeNodes());
}

// The unfiltered tree is built once per item list and kept, so clearing a filter later needs no
// rebuild.
void OutlineVC::rebuildAllItems()
{
    allItems_ = model_->makeRootNodes(items_, std::nullopt);
    refreshFilteredItems();
}

// Safe to call at any time: outside a window it only sets the flag, and outlineViewDidMoveToWindow
// calls it again once the outline has one.
void OutlineVC::refreshFilteredItems()
{
    if (!outline_->isInWindow()) {
        isWaitingForWindowToPopulate_ = true;
        return;
    }
    // Cleared before a tree is installed, because applySelection does no more than store its
    // request while this flag is set.
    isWaitingForWindowToPopulate_ = false;
    std::string filter = filter_.value_or(std::string());
    if (!filter.empty() && enableSearch_) {
        filteredItems_ = model_->makeRootNodes(items_, filter);
        model_->setRootNodes(filteredItems_);
        int visible = 0;
        for (const auto& root : filteredItems_)
            visible += root->count();
        // Only the roots' children count: a match in a group's own title finds nothing.
        nothingFound_->setVisible(visible == 0);
        outline_->setVisible(visible != 0);
        outline_->expandAll();
        if (autoHideSearchField_)
            animateSearchField(true);
    } else {
        // Installing the tree resets the model, and the view loses its open rows with it;
        // restoreExpandedItems opens them again from what the nodes report.
        filteredItems_ = allItems_;
        model_->setRootNodes(filteredItems_);
        restoreExpandedItems();
        if (enableSearch_ && autoHideSearchField_)
            animateSearchField(false);
        nothingFound_->hide();
        outline_->show();
    }
}

// Sets the room at once, without animation. A field that does not hide itself is shown whenever
// search is enabled; one that does is shown only while a filter is set. With search disabled the
// row gets height 0.
void OutlineVC::applySearchFieldVisibility()
{
    searchField_->setEnabled(enableSearch_);
    if (enableSearch_ && !autoHideSearchField_) {
        setSearchFieldRoom(searchFieldShownRoom, 1);
        return;
    }
    bool shown = enableSearch_ && !filter_.value_or(std::string()).empty();
    setSearchFieldRoom(shown ? searchFieldShownRoom : 0, shown ? 1 : 0);
}

void OutlineVC::applyRightButton()
{
    rightButton_Widget_->setVisible(rightButton_ == ButtonType::toggleInspectorButton);
}

// setFixedHeight sets minimum and maximum alike, so the maximum is the room last asked for, even
// before the layout has run.
int OutlineVC::searchFieldRoom() const
{
    return searchRow_->maximumHeight();
}

double OutlineVC::searchFieldOpacity() const
{
    return searchOpacity_->opacity();
}

void OutlineVC::setSearchFieldRoom(int room, double opacity)
{
    searchRow_->setFixedHeight(room);
    searchOpacity_->setOpacity(opacity);
}

// A new run replaces the one in progress and starts from the height reached so far, so a change of
// direction halfway does not jump.
void OutlineVC::animateSearchField(bool visible)
{
    int target = visible ? searchFieldShownRoom : 0;
    if (searchAnimation_) {
        delete searchAnimation_;
        searchAnimation_ = nullptr;
    }
    if (searchFieldRoom() == target)
        return; // nothing to move, and no timer to run
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(searchFieldAnimationMilliseconds);
    animation->setStartValue(searchFieldRoom());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Opacity follows height: at half the full room the row is half transparent.
        int room = value.toInt();
        setSearchFieldRoom(room, double(room) / searchFieldShownRoom);
    });
    // The end values are set exactly. The pointer is cleared only if it still names this
    // animation, and deletion is deferred because the animation is still sending this signal.
    connect(animation, &QVariantAnimation::finished, this, [this, animation, target] {
        setSearchFieldRoom(target, target ? 1 : 0);
        if (searchAnimation_ == animation)
            searchAnimation_ = nullptr;
        animation->deleteLater();
    });
    searchAnimation_ = animation;
    animation->start();
}

// Opens the roots and the descendants they name. The nodes are gathered first, since expand can
// lead to expansionChanged, which drains pending child updates and may change lists that are being
// walked.
void OutlineVC::restoreExpandedItems()
{
    std::vector<ItemNode*> nodes;
    for (const auto& root : filteredItems_)
        nodes.push_back(root.get());
    for (const auto& root : filteredItems_)
        for (auto* node : root->descendantsToExpand())
            nodes.push_back(node);
    for (auto* node : nodes)
        outline_->expand(model_->indexFor(node->treeNode()));
}

// Lists the installed tree in full, including rows under collapsed parents.
std::vector<const TreeNode*> OutlineVC::allTreeNodes() const
{
    std::vector<const TreeNode*> nodes;
    for (const auto& root : filteredItems_)
        root->treeNode().appendSubtree(nodes);
    return nodes;
}

// Replaces the view's selection in a single call. Nodes outside the installed tree or under a
// collapsed ancestor are left out, and an empty list clears the selection.
void OutlineVC::selectRows(const std::vector<const TreeNode*>& nodes)
{
    QItemSelection selection;
    for (const TreeNode* node : nodes) {
        QModelIndex index = model_->indexFor(*node);
        bool shown = index.isValid();
        // Walks up to the top level; a root has no valid parent and counts as shown at once.
        for (QModelIndex parent = index.parent(); shown && parent.isValid(); parent = parent.parent())
            shown = outline_->isExpanded(parent);
        if (shown)
            selection.select(index, index);
    }
    outline_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// With identifiers, this records a new request; with nullopt, it applies a waiting request or else
// puts the current selection back into the view. A request made before the outline has a window is
// stored here and carried out by a later call, such as the one after a reload.
void OutlineVC::applySelection(std::optional<std::vector<std::string>> identifiers, bool reveal)
{
    if (identifiers) {
        pendingSelectionIdentifiers_ = std::move(identifiers);
        pendingSelectionReveal_ = reveal;
    }
    if (isWaitingForWindowToPopulate_)
        return;
    auto pending = std::exchange(pendingSelectionIdentifiers_, std::nullopt);
    // The waiting request's own flag wins: a selection stored with reveal true still opens its
    // ancestors when the reload callback passes false.
    bool revealing = pending ? pendingSelectionReveal_ : reveal;
    pendingSelectionReveal_ = false;
    if (pending) {
        std::unordered_set<std::string> wanted(pending->begin(), pending->end());
        selectedTreeNodes_.clear();
        for (const TreeNode* node : allTreeNodes()) {
            auto item = node->representedObject()->item();
            if (item && wanted.contains(item->outlineViewItemIdentifier()))
                selectedTreeNodes_.push_back(node->representedObject()->weak_from_this());
        }
    }
    auto nodes = selectedTreeNodes();
    // Ancestors must be open before selectRows, which skips rows under a collapsed parent.
    if (revealing)
        for (const TreeNode* node : nodes)
            for (const TreeNode* ancestor : node->ancestorTreeNodes())
                outline_->expand(model_->indexFor(*ancestor));
    selectRows(nodes);
}

// Translates the view's selection back into nodes and tells the host if it differs from what is
// stored. applySelection stores its nodes before it selects rows, so a selection the host set and
// the view shows in full is not echoed back.
void OutlineVC::selectionDidChange()
{
    std::unordered_set<const TreeNode*> selected;
    // Range by range: selectedRows() asks every range about every row, quadratic in a scattered selection.
    for (const QItemSelectionRange& range : outline_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (const TreeNode* node = OutlineView::treeNodeAt(model_->index(row, 0, range.parent())))
                selected.insert(node);
    // Collected by walking the tree, so the host gets the items in tree order whatever order they
    // were clicked in.
    std::vector<const TreeNode*> rows;
    if (!selected.empty())
        for (const TreeNode* node : allTreeNodes())
            if (selected.contains(node))
                rows.push_back(node);
    auto current = selectedTreeNodes();
    // The second comparison catches stored nodes that are gone: with two stored, one destroyed and
    // one row selected, 1 equals 1 but 2 does not, so the host is told.
    bool same = rows.size() == current.size() && selectedTreeNodes_.size() == current.size();
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i]->sameItem(*current[i]);
    if (same)
        return;
    selectedTreeNodes_.clear();
    for (const TreeNode* node : rows)
        selectedTreeNodes_.push_back(node->representedObject()->weak_from_this());
    selectionChanged.send(itemsOf(rows));
}

// Passes a row opened or closed in the view on to its item, except for group rows, while a filter
// is set, and when the node is already being updated.
void OutlineVC::expansionChanged(const QModelIndex& index, bool expanded)
{
    ItemNode* node = model_->nodeFor(index);
    if (!node)
        return;
    if (node->isGroup) {
        if (!expanded)
            outline_->expand(index); // group rows stay open
        return;
    }
    if (!filter_.value_or(std::string()).empty())
        return; // the filtered tree's expansion is its own
    if (node->updateInProgress)
        return; // the model itself asked for this change
    // Marks the node as busy while the item is told, so an expansion change for it in the meantime
    // returns above. Child updates held back until then are drained once the flag is down again.
    node->updateInProgress = true;
    if (auto item = node->item()) {
        if (auto* children = asChildren(item.get())) {
            // The item is written to only when its state differs from the view's.
            auto state = children->outlineViewItemIsExpanded();
            if (expanded && state != true)
                children->setOutlineViewItemIsExpanded(true);
            else if (!expanded && state != false)
                children->setOutlineViewItemIsExpanded(false);
        }
    }
    node->updateInProgress = false;
    node->drainPendingChildUpdates();
}

// Centres the first selected row where the range allows. This counts on the scroll bar working in
// pixels. With a viewport of 200 and a maximum of 800, a row centred at 500 scrolls to 400, one at
// 950 would need 850 and stops at 800, and one at 50 stops at 0.
void OutlineVC::scrollToSelection()
{
    QModelIndex row = outline_->selectedRow();
    if (!row.isValid())
        return;
    QScrollBar* bar = outline_->verticalScrollBar();
    int visible = outline_->viewport()->height();
    QRect rect = outline_->visualRect(row);
    int middle = rect.center().y() + bar->value();
    int bounds = bar->maximum() + visible;
    int target = std::max(0, std::min(middle - visible / 2, bounds - visible));
    bar->setValue(target);
}

// Does not stop at the first match: each node with this identifier has its ancestors opened.
void OutlineVC::reveal(const Item& item, bool expandIfPossible)
{
    if (!item)
        return;
    std::string identifier = item->outlineViewItemIdentifier();
    for (const TreeNode* node : allTreeNodes()) {
        auto mine = node->representedObject()->item();
        if (!mine || mine->outlineViewItemIdentifier() != identifier)
            continue;
        for (const TreeNode* ancestor : node->ancestorTreeNodes())
            outline_->expand(model_->indexFor(*ancestor));
        if (expandIfPossible)
            outline_->expand(model_->indexFor(*node));
    }
}

void OutlineVC::expandAllItems()
{
    outline_->expandAll();
}

// Closes children before their parent, so nested rows do not reappear open later. Group rows are
// opened again by expansionChanged, which leaves them open over closed children.
void OutlineVC::collapseAllItems()
{
    std::function<void(const QModelIndex&)> collapse = [&](const QModelIndex& parent) {
        for (int row = 0; row < model_->rowCount(parent); ++row) {
            QModelIndex child = model_->index(row, 0, parent);
            collapse(child);
            outline_->collapse(child);
        }
    };
    collapse(QModelIndex());
}

// All matches are stored as the selection, but only the first is selected in the view and edited.
// If that row lies under a collapsed parent, selectRows skips it and no editor opens; call reveal
// first.
void OutlineVC::editItem(const Item& item)
{
    if (!item)
        return;
    std::string identifier = item->outlineViewItemIdentifier();
    selectedTreeNodes_.clear();
    for (const TreeNode* node : allTreeNodes()) {
        auto mine = node->representedObject()->item();
        if (mine && mine->outlineViewItemIdentifier() == identifier)
            selectedTreeNodes_.push_back(node->representedObject()->weak_from_this());
    }
    auto nodes = selectedTreeNodes();
    std::vector<const TreeNode*> first;
    if (!nodes.empty())
        first.push_back(nodes.front());
    selectRows(first);
    auto selected = outline_->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        outline_->editRow(selected.front());
}

void OutlineVC::editClickedItem()
{
    const TreeNode* node = outline_->clickedTreeNode();
    if (node)
        outline_->editRow(model_->indexFor(*node));
}

void OutlineVC::rightButtonClicked()
{
    if (rightButtonAction)
        rightButtonAction();
}

// Clears the filter and installs the kept tree again; the nodes are not rebuilt from the items,
// which setItems does.
void OutlineVC::reloadView()
{
    setFilter(std::nullopt);
}

void OutlineVC::removeSelectedItems()
{
    // Strong references, so that removing one node cannot destroy another that is still to come in
    // the loop.
    std::vector<std::shared_ptr<const ItemNode>> nodes;
    for (const auto& weak : selectedTreeNodes_)
        if (auto node = weak.lock())
            nodes.push_back(std::move(node));
    if (nodes.empty())
        return;
    if (auto handler = handler_.lock()) {
        Items items;
        for (const auto& node : nodes)
            if (auto item = node->item())
                items.push_back(std::move(item));
        // The handler is asked once for the whole batch, and a refusal keeps every item. Without a
        // handler the removal goes ahead.
        if (!handler->shouldRemoveItems(items))
            return;
    }
    for (const auto& node : nodes)
        removeNode(const_cast<ItemNode&>(*node));
}

// Asks the parent's item to drop the child, with the handler told before and after. The model's
// rows are not touched here; they follow from the notices the nodes send to the model's sink.
void OutlineVC::removeNode(ItemNode& node)
{
    ItemNode* parent = node.parent();
    if (!parent)
        return; // a root row stays
    auto item = node.item();
    auto parentItem = parent->item();
    auto handler = handler_.lock();
    if (handler)
        handler->willRemoveItem(item, parentItem);
    if (auto* children = asChildren(parentItem.get()); children && item)
        children->outlineViewRemoveItem(item);
    // Looked up after the removal, since the parent itself may have left the tree and then has no
    // row to repaint.
    QModelIndex parentRow = model_->indexFor(parent->treeNode());
    if (parentRow.isValid())
        emit model_->dataChanged(parentRow, parentRow);
    // Locked again because the calls above may have replaced the handler.
    if ((handler = handler_.lock()))
        handler->didRemoveItem(item, parentItem);
}

// Without a clicked row the first selected item stands in for it. If A and B are selected and C is
// clicked, the host gets C as the clicked item and A and B as the list; with nothing selected the
// list is C alone.
void OutlineVC::menuNeedsUpdate()
{
    Items selected = currentlySelectedItems();
    Item clicked = clickedItem();
    if (!clicked && !selected.empty())
        clicked = selected.front();
    if (!updateMenu)
        return;
    Items list = selectedTreeNodes().empty() ? (clicked ? Items { clicked } : Items {}) : selected;
    updateMenu(*menu_, clicked, list);
}

void OutlineVC::toggleQuickLook()
{
    auto nodes = selectedTreeNodes();
    if (nodes.empty() || !previewToggle)
        return;
    std::vector<std::shared_ptr<PreviewItem>> previews;
    // An item that offers no preview gives a null entry, so the list stays as long as the
    // selection.
    for (const TreeNode* node : nodes)
        previews.push_back(std::dynamic_pointer_cast<PreviewItem>(node->representedObject()->item()));
    previewToggle(previews);
}

}
