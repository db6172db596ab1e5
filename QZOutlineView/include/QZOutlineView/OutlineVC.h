#pragma once

#include "QZOutlineView/ItemProtocol.h"
#include "QZOutlineView/OutlineDrop.h"

#include "Platform/PassthroughSubject.h"

#include <QModelIndexList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;
class QMimeData;
class QGraphicsOpacityEffect;
class QToolButton;
class QVariantAnimation;

namespace QZOutlineView {

class ItemNode;
class OutlineItemModel;
class OutlineView;
class OutlineViewHandler;
class TreeNode;

/// The outline a host shows over its own item trees: a search field (with an optional button on its right),
/// the outline, and a view shown instead of it when a search finds nothing. Root items are group rows.
/// The host's data changes only through its items and handler. GUI thread only.
class OutlineVC : public QWidget {
    Q_OBJECT
public:
    enum class ButtonType { noButton, toggleInspectorButton };
    using Item = std::shared_ptr<ItemProtocol>;
    using Items = std::vector<Item>;

    explicit OutlineVC(QWidget* parent = nullptr);
    ~OutlineVC() override;

    /// The root items, held strongly. Setting them rebuilds every node.
    const Items& items() const { return items_; }
    void setItems(Items items);

    bool enableSearch() const { return enableSearch_; }
    void setEnableSearch(bool enable);
    bool autoHideSearchField() const { return autoHideSearchField_; }
    void setAutoHideSearchField(bool autoHide);
    ButtonType rightButton() const { return rightButton_; }
    void setRightButton(ButtonType button);
    std::function<void()> rightButtonAction;
    /// Fills the context menu each time it opens: the menu (emptied), the clicked item, the items acted on.
    std::function<void(QMenu& menu, const Item& clicked, const Items& items)> updateMenu;
    /// Space on a selection: the selected items in order, each as the preview it offers (null where none).
    std::function<void(const std::vector<std::shared_ptr<PreviewItem>>& items)> previewToggle;
    std::shared_ptr<OutlineViewHandler> handler() const { return handler_.lock(); }
    void setHandler(std::weak_ptr<OutlineViewHandler> handler);
    int defaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int height);
    bool enableFontAwesome() const { return enableFontAwesome_; }
    void setEnableFontAwesome(bool enable);
    /// The selected items after each change of the selected rows, sent synchronously on the GUI thread.
    Platform::PassthroughSubject<Items> selectionChanged;
    /// The item of the row last clicked.
    Item clickedItem() const;

    /// The search text; every change rebuilds the filtered tree.
    const std::optional<std::string>& filter() const { return filter_; }
    void setFilter(std::optional<std::string> filter);

    void allowsMultipleSelection(bool allows);
    void allowsDeselection(bool allows);
    /// Selects the items' rows, expanding their ancestors; waits while the outline is not shown.
    void setSelectedItems(const Items& items);
    void setSelectedItemIdentifiers(const std::vector<std::string>& identifiers);
    Items currentlySelectedItems() const;
    /// Scrolls the selected row to the middle, within bounds.
    void scrollToSelection();
    void reveal(const Item& item, bool expandIfPossible);
    void expandAllItems();
    void collapseAllItems();
    /// Selects the first row of the item and opens its title editor; a row inside a collapsed parent has
    /// none, so nothing happens.
    void editItem(const Item& item);
    void editClickedItem();
    void rightButtonClicked();
    /// Clears the filter, which shows the whole tree again.
    void reloadView();

    /// Rows can be dragged (and moved or copied inside the outline) once an internal type is registered; it
    /// replaces an earlier one. Each registration adds to the types drops may carry.
    void registerForInternalDragType(const std::string& type);
    void registerForDraggedTypes(const std::vector<std::string>& types);
    /// Files this library promises (its own drags).
    void registerForDraggedFiles();
    /// Local file URLs.
    void registerForDraggedURLs();
    const std::optional<std::string>& internalDragType() const { return internalDragType_; }
    /// The data a drag of `rows` carries; null when none of them can be dragged.
    QMimeData* pasteboardWriter(const QModelIndexList& rows) const;
    /// What a drag of `data` from `source` (null: another process) with `modifiers` held tells a drop here.
    DropContext dropContext(const QMimeData& data, const QObject* source, Qt::KeyboardModifiers modifiers) const;

    OutlineView& outlineView() const { return *outline_; }
    QLineEdit& searchField() const { return *searchField_; }
    QToolButton& searchFieldRightButton() const { return *rightButton_Widget_; }
    QWidget& nothingFoundView() const { return *nothingFound_; }
    /// The room the search field takes (32 shown, 0 collapsed) and its opacity.
    int searchFieldRoom() const;
    double searchFieldOpacity() const;
    static constexpr int searchFieldShownRoom = 32;
    static constexpr int searchFieldAnimationMilliseconds = 150;

    /// The tree nodes of the shown tree in pre-order.
    std::vector<const TreeNode*> allTreeNodes() const;
    /// Expands the shown roots and every descendant whose stored state is absent or true.
    void restoreExpandedItems();
    /// Selects the rows of `identifiers` (when given), or the stored selection again.
    void applySelection(std::optional<std::vector<std::string>> identifiers, bool reveal);
    void removeSelectedItems();

private:
    void installDragAndDrop();
    bool acceptsDrag(const QMimeData& data) const;
    void rebuildAllItems();
    void refreshFilteredItems();
    void applySearchFieldVisibility();
    void applyRightButton();
    void animateSearchField(bool visible);
    void setSearchFieldRoom(int room, double opacity);
    void selectionDidChange();
    void expansionChanged(const QModelIndex& index, bool expanded);
    void removeNode(ItemNode& node);
    void menuNeedsUpdate();
    void toggleQuickLook();
    void selectRows(const std::vector<const TreeNode*>& nodes);
    std::vector<const TreeNode*> selectedTreeNodes() const;
    Items itemsOf(const std::vector<const TreeNode*>& nodes) const;

    Items items_;
    bool enableSearch_ = true;
    bool autoHideSearchField_ = false;
    ButtonType rightButton_ = ButtonType::noButton;
    std::weak_ptr<OutlineViewHandler> handler_;
    int defaultRowHeight_ = 26;
    bool enableFontAwesome_ = false;
    std::optional<std::string> filter_;

    OutlineItemModel* model_;
    OutlineView* outline_;
    QLineEdit* searchField_;
    QToolButton* rightButton_Widget_;
    QWidget* nothingFound_;
    QWidget* searchRow_;
    QGraphicsOpacityEffect* searchOpacity_;
    QVariantAnimation* searchAnimation_ = nullptr;
    QMenu* menu_;

    std::vector<std::shared_ptr<ItemNode>> allItems_;
    std::vector<std::shared_ptr<ItemNode>> filteredItems_;
    // Held weakly: a node may go with a difference while selected.
    std::vector<std::weak_ptr<const ItemNode>> selectedTreeNodes_;
    bool isWaitingForWindowToPopulate_ = false;
    std::optional<std::vector<std::string>> pendingSelectionIdentifiers_;
    bool pendingSelectionReveal_ = false;
    bool allowsDeselection_ = true;
    std::optional<std::string> internalDragType_;
    std::vector<std::string> draggedTypes_;
    bool acceptsFiles_ = false;
    bool acceptsURLs_ = false;
};

}
