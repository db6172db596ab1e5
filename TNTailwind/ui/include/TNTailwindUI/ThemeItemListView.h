#pragma once
// The two-section item list of the font family, font style and shadow pages: one tree whose two header rows
// carry the section's title and its "plus.app" button, the items under them. Theme and item changes update the
// rows by id (insert, remove, move, text), so the selection, the scroll position and an open editor survive.
// Rows move only inside their own section, and only where the section allows it.

#include <TNTailwind/editors/ThemeItemSections.h>

#include <Platform/Cancellable.h>

#include <QAbstractItemModel>
#include <QTreeView>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QToolButton;

namespace TNTailwindUI {

/// The sections as an item model: two top-level rows (custom, theme), the items as their children.
class ThemeItemSectionsModel final : public QAbstractItemModel {
public:
    static const char* const rowsMimeType;
    static constexpr int idRole = Qt::UserRole + 1;

    explicit ThemeItemSectionsModel(TNTailwind::ThemeItemSections& sections, QObject* parent = nullptr);

    /// Brings the rows to the theme: removes, moves, inserts and renames by id.
    void update();
    const TNTailwind::ThemeSection& section(int index) const { return sections_[std::size_t(index)]; }
    QModelIndex sectionIndex(TNTailwind::ThemeSection::Kind kind) const;
    QModelIndex indexOf(const std::string& id) const;
    std::string idAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) const override;
    /// Moves the dragged rows through the theme and answers false: the theme's change brings the rows, and the
    /// view must not remove the dragged rows itself as after a move between models.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

private:
    struct Dragged {
        quint64 source;
        int section;
        TNTailwind::ZelvoTheme::Positions rows;
    };
    static std::optional<Dragged> readDragged(const QMimeData* data);

    TNTailwind::ThemeItemSections& model_;
    std::array<TNTailwind::ThemeSection, 2> sections_;
};

class ThemeItemListView final : public QTreeView {
public:
    /// `select` receives the id the user chose ("" clears the selection); the page shows its selection back
    /// with `showSelection`.
    ThemeItemListView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, TNTailwind::ThemeItemPage page,
        TNTailwind::ThemeItemSections::SelectId select, QWidget* parent = nullptr);
    ~ThemeItemListView() override;

    TNTailwind::ThemeItemSections& sections() { return *sections_; }
    ThemeItemSectionsModel& itemModel() { return *model_; }

    /// Brings the rows and the headers to the theme now (otherwise done once per turn of the event loop after a
    /// change).
    void refresh();
    /// Makes the row of `id` the current and only selected row; none for an empty or unknown id. Sends nothing.
    void showSelection(const std::string& id);
    std::string selectedId() const;

    /// A section's "plus.app" button (hidden while the section offers no add).
    QToolButton* addButton(TNTailwind::ThemeSection::Kind kind) const { return addButtons_[kind == TNTailwind::ThemeSection::Kind::custom ? 0 : 1]; }
    /// The context menu of the row of `id`, made anew; the caller owns it. Null for a row without entries.
    QMenu* makeMenu(const std::string& id);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void follow();
    void scheduleRefresh();
    void updateHeaders();

    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    TNTailwind::ThemeItemPage page_;
    TNTailwind::ThemeItemSections::SelectId select_;
    std::unique_ptr<TNTailwind::ThemeItemSections> sections_;
    ThemeItemSectionsModel* model_;
    std::array<QToolButton*, 2> addButtons_ {};
    std::string shownSelection_;
    bool showingSelection_ = false;
    bool refreshPending_ = false;
    Platform::AnyCancellable themeWillChange_;
    std::vector<Platform::AnyCancellable> itemWillChange_;
};

}
