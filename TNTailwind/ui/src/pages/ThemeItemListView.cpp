/*
 * Shows a theme's items of one page as a tree with two fixed sections, custom and theme, with
 * adding, reordering, selection and context menus. The item model keeps its own copy of the
 * sections; a change in the theme or in a followed item queues a refresh, which compares that copy
 * with fresh sections and reports single removals, moves and insertions. A drop only asks
 * ThemeItemSections to move the rows, and the list catches up through the same refresh. The view
 * tells the user's selection changes apart from its own with a flag.
 */
#include "TNTailwindUI/ThemeItemListView.h"

#include "TNTailwindUI/EditorKit.h"

#include <TNTailwind/ZelvoTheme.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDataStream>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

#include <algorithm>
#include <unordered_set>

namespace TNTailwindUI {

using TNTailwind::ThemeItemPage;
using TNTailwind::ThemeSection;
using TNTailwind::ThemeSectionRow;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("ThemeItemList", text); }

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// The number is at once the top-level row, the place in sections_ and the place in addButtons_, so
// all three must keep this order.
int sectionNumber(ThemeSection::Kind kind) { return kind == ThemeSection::Kind::custom ? 0 : 1; }

// Top-level rows carry 0; items carry their section's number plus one.
constexpr quintptr sectionRowId = 0;

// Subscribes to the items that are in the list now. Items added later are followed only after the
// next follow().
template <class T>
void followItems(const TNTailwind::ZelvoTheme::List<T>& list, const std::function<void()>& schedule, std::vector<Platform::AnyCancellable>& tokens)
{
    for (const auto& item : list)
        tokens.push_back(item->objectWillChange.sink(schedule));
}

}

// MARK: - Item model

const char* const ThemeItemSectionsModel::rowsMimeType = "application/x-tn-theme-item-rows";

ThemeItemSectionsModel::ThemeItemSectionsModel(TNTailwind::ThemeItemSections& sections, QObject* parent)
    : QAbstractItemModel(parent)
    , model_(sections)
    , sections_(sections.sections())
{
}

// Turns the shown rows into the fresh ones in three passes: drop what is gone, put the rest in
// order while inserting what is new, then take over the contents. The id is what identifies a row,
// so ids must be unique within a section. Small steps instead of a model reset keep the expansion,
// the header widgets and the selection.
void ThemeItemSectionsModel::update()
{
    auto fresh = model_.sections();
    for (int number = 0; number < 2; ++number) {
        const QModelIndex parent = createIndex(number, 0, sectionRowId);
        auto& rows = sections_[std::size_t(number)].rows;
        auto& target = fresh[std::size_t(number)].rows;

        std::unordered_set<std::string> wanted;
        for (const auto& row : target)
            wanted.insert(row.id);
        // Goes from the end so that a removal does not shift the rows still to be checked.
        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            if (wanted.count(rows[std::size_t(i)].id))
                continue;
            beginRemoveRows(parent, i, i);
            rows.erase(rows.begin() + i);
            endRemoveRows();
        }
        // Before each turn, the rows ahead of i already match the target.
        for (std::size_t i = 0; i < target.size(); ++i) {
            if (i < rows.size() && rows[i].id == target[i].id)
                continue;
            // A row that moved down shows as every row after it moving up by one: move it alone.
            if (i + 1 < rows.size() && rows[i + 1].id == target[i].id) {
                // With A B C D shown and B C A D wanted, i is 0 and B stands right after A. A is
                // found at target place 2 and moves there in one step, instead of B and C each
                // moving up.
                auto wanted = std::find_if(target.begin() + std::ptrdiff_t(i) + 1, target.end(), [&](const auto& row) { return row.id == rows[i].id; });
                if (wanted != target.end()) {
                    // New rows may not be inserted yet, so the target place can lie beyond the
                    // list. For A B becoming B X Y A, place 3 is cut to 1, giving B A; the next
                    // turns insert X and Y before A.
                    const auto to = std::min(std::size_t(wanted - target.begin()), rows.size() - 1);
                    // Qt counts the destination as it is before the row is taken out, so a move
                    // down needs one more than the final place: A going to place 2 is announced as
                    // 3.
                    beginMoveRows(parent, int(i), int(i), parent, int(to) + 1);
                    auto moved = std::move(rows[i]);
                    rows.erase(rows.begin() + std::ptrdiff_t(i));
                    rows.insert(rows.begin() + std::ptrdiff_t(to), std::move(moved));
                    endMoveRows();
                    if (rows[i].id == target[i].id)
                        continue;
                }
            }
            // The search starts at i because the earlier rows are settled. Row i itself did not
            // match, so a hit lies further down and the move goes up, where the destination needs
            // no correction.
            auto found = std::find_if(rows.begin() + std::ptrdiff_t(i), rows.end(), [&](const auto& row) { return row.id == target[i].id; });
            if (found != rows.end()) {
                const int from = int(found - rows.begin());
                beginMoveRows(parent, from, from, parent, int(i));
                auto moved = std::move(*found);
                rows.erase(found);
                rows.insert(rows.begin() + std::ptrdiff_t(i), std::move(moved));
                endMoveRows();
            } else {
                beginInsertRows(parent, int(i), int(i));
                rows.insert(rows.begin() + std::ptrdiff_t(i), target[i]);
                endInsertRows();
            }
        }
        for (std::size_t i = 0; i < target.size(); ++i) {
            // Compared before the next line overwrites the old name. The rest of the row, such as
            // its menu, is replaced without a signal, because the view reads it only when a menu
            // is built.
            const bool renamed = rows[i].name != target[i].name;
            rows[i] = std::move(target[i]);
            if (renamed) {
                auto changed = index(int(i), 0, parent);
                emit dataChanged(changed, changed, { Qt::DisplayRole });
            }
        }
        auto& shown = sections_[std::size_t(number)];
        const auto& now = fresh[std::size_t(number)];
        // Titles and flags are taken over after the rows, and the section row is reported only if
        // one of them differs.
        if (shown.title != now.title || shown.showsAdd != now.showsAdd || shown.movable != now.movable) {
            shown.title = now.title;
            shown.showsAdd = now.showsAdd;
            shown.movable = now.movable;
            emit dataChanged(parent, parent);
        }
    }
}

QModelIndex ThemeItemSectionsModel::sectionIndex(ThemeSection::Kind kind) const
{
    return createIndex(sectionNumber(kind), 0, sectionRowId);
}

// Looks in the custom section first, so an id found in both gives the custom row. An empty id
// gives an invalid index, which showSelection() uses to clear the selection.
QModelIndex ThemeItemSectionsModel::indexOf(const std::string& id) const
{
    if (id.empty())
        return {};
    for (int number = 0; number < 2; ++number) {
        const auto& rows = sections_[std::size_t(number)].rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == id)
                return createIndex(int(i), 0, quintptr(number + 1));
    }
    return {};
}

// Section rows, invalid indexes and rows past the end all give an empty string, which callers take
// as no item.
std::string ThemeItemSectionsModel::idAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == sectionRowId)
        return {};
    const auto& rows = sections_[index.internalId() - 1].rows;
    return std::size_t(index.row()) < rows.size() ? rows[std::size_t(index.row())].id : std::string();
}

// Without a parent the two sections are the rows; below a section come its items, and items have
// no children.
QModelIndex ThemeItemSectionsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < 2 ? createIndex(row, 0, sectionRowId) : QModelIndex();
    if (parent.internalId() != sectionRowId)
        return {};
    if (std::size_t(row) >= sections_[std::size_t(parent.row())].rows.size())
        return {};
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex ThemeItemSectionsModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == sectionRowId)
        return {};
    // Undoes the packing: an item with internal id 2 belongs to section row 1.
    return createIndex(int(child.internalId() - 1), 0, sectionRowId);
}

int ThemeItemSectionsModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 2;
    if (parent.internalId() != sectionRowId)
        return 0;
    return int(sections_[std::size_t(parent.row())].rows.size());
}

int ThemeItemSectionsModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ThemeItemSectionsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == sectionRowId) {
        // The header widget over the row shows the title; the row paints none beneath it.
        if (role == Qt::AccessibleTextRole)
            return localized(sections_[std::size_t(index.row())].title.c_str());
        if (role == Qt::SizeHintRole)
            return QSize(0, 30); // room for the header widget with its button
        return {};
    }
    const auto& rows = sections_[index.internalId() - 1].rows;
    if (std::size_t(index.row()) >= rows.size())
        return {};
    const auto& row = rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return fromStd(row.name); // item names are shown verbatim
    case idRole:
        return fromStd(row.id);
    default:
        return {};
    }
}

// Only section rows accept drops, so rows can be dropped on a header or between items but not onto
// an item. Both dragging and dropping depend on the section being movable.
Qt::ItemFlags ThemeItemSectionsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.internalId() == sectionRowId)
        return Qt::ItemIsEnabled | (sections_[std::size_t(index.row())].movable ? Qt::ItemIsDropEnabled : Qt::NoItemFlags);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (sections_[index.internalId() - 1].movable)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList ThemeItemSectionsModel::mimeTypes() const { return { rowsMimeType }; }

// Packs the dragged rows as this model's address, the section number and the row numbers. For the
// first two custom rows that is the address, 0 and a list of 0 and 1. Null means that there is
// nothing to drag, and the view starts no drag.
QMimeData* ThemeItemSectionsModel::mimeData(const QModelIndexList& indexes) const
{
    int section = -1;
    QList<qint64> rows;
    for (const auto& index : indexes) {
        if (!index.isValid() || index.internalId() == sectionRowId)
            continue;
        const int number = int(index.internalId() - 1);
        if (section >= 0 && section != number)
            return nullptr; // one drag moves rows of one section
        section = number;
        rows.push_back(index.row());
    }
    if (section < 0)
        return nullptr;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The model's address keeps another list's rows from being taken for this one's.
    out << quint64(reinterpret_cast<quintptr>(this)) << qint32(section) << rows;
    auto* data = new QMimeData;
    data->setData(rowsMimeType, bytes);
    return data;
}

// Reads the fields in the same order and with the same types as mimeData() writes them. A failed
// read, a section other than 0 or 1, or an empty list gives nullopt, and negative rows are
// skipped.
std::optional<ThemeItemSectionsModel::Dragged> ThemeItemSectionsModel::readDragged(const QMimeData* data)
{
    if (!data || !data->hasFormat(rowsMimeType))
        return std::nullopt;
    QDataStream in(data->data(rowsMimeType));
    quint64 source = 0;
    qint32 section = -1;
    QList<qint64> rows;
    in >> source >> section >> rows;
    if (in.status() != QDataStream::Ok || section < 0 || section > 1 || rows.isEmpty())
        return std::nullopt;
    Dragged dragged { source, section, {} };
    for (auto row : rows)
        if (row >= 0)
            dragged.rows.insert(std::size_t(row));
    return dragged;
}

// Accepts only a move within the same section of this same model, onto a section row. An item as
// parent is refused, because its internal id is not that of a section.
bool ThemeItemSectionsModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int column, const QModelIndex& parent) const
{
    if (action != Qt::MoveAction || column > 0 || !parent.isValid() || parent.internalId() != sectionRowId)
        return false;
    auto dragged = readDragged(data);
    if (!dragged || dragged->source != quint64(reinterpret_cast<quintptr>(this)) || dragged->section != parent.row()
        || !sections_[std::size_t(parent.row())].movable)
        return false;
    // The rows were numbered when the drag began and the list may have shrunk since. With 4 rows
    // left, a dragged row 4 no longer exists and the whole drop is refused.
    const auto count = sections_[std::size_t(parent.row())].rows.size();
    return std::all_of(dragged->rows.begin(), dragged->rows.end(), [count](std::size_t row) { return row < count; });
}

bool ThemeItemSectionsModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    // The checks are repeated here, so the section and row numbers used below are known to fit.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    auto dragged = readDragged(data);
    // A drop on the header puts the rows first; between rows, before the row below.
    const std::size_t to = row < 0 ? 0 : std::size_t(row);
    model_.move(parent.row() == 0 ? ThemeSection::Kind::custom : ThemeSection::Kind::theme, dragged->rows, to);
    // The answer is false even after a move. The reordering is done in the theme and reaches this
    // model through update(), so the view must not treat the drop as a finished move and take the
    // dragged rows out of the source itself.
    return false;
}

// MARK: - View

ThemeItemListView::ThemeItemListView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, ThemeItemPage page,
    TNTailwind::ThemeItemSections::SelectId select, QWidget* parent)
    : QTreeView(parent)
    , theme_(std::move(theme))
    , page_(page)
    , select_(std::move(select))
    , sections_(std::make_unique<TNTailwind::ThemeItemSections>(theme_, page_, [this](const std::string& id) {
        if (select_)
            select_(id);
    }))
    , model_(new ThemeItemSectionsModel(*sections_, this))
{
    // The model has to be set before the loop below, which attaches widgets to its indexes and
    // expands them.
    setModel(model_);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // The user cannot fold the sections; the loop below opens both once and they stay open.
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // The mode itself would let in rows from elsewhere; canDropMimeData() is what limits drops to
    // this model's own section.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setIndentation(12);
    setFrameShape(QFrame::NoFrame);

    for (auto kind : { ThemeSection::Kind::custom, ThemeSection::Kind::theme }) {
        const QModelIndex index = model_->sectionIndex(kind);
        auto* header = new QWidget(this);
        auto* layout = new QHBoxLayout(header);
        layout->setContentsMargins(4, 6, 4, 2);
        auto* title = new QLabel(header);
        // Plain text keeps a title with markup characters from being read as rich text.
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        layout->addWidget(title);
        layout->addStretch(1);
        auto* add = new QToolButton(header);
        add->setAutoRaise(true);
        add->setIcon(symbolIcon("plus.app"));
        add->setAccessibleName(localized("Add"));
        // A click on the button leaves the keyboard focus where it was.
        add->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(add);
        connect(add, &QToolButton::clicked, this, [this, kind] { sections_->add(kind); });
        addButtons_[std::size_t(sectionNumber(kind))] = add;
        // The view takes ownership of the header and ties it to the section row. The model neither
        // removes nor resets its section rows in update(), so the widget stays in place for good.
        setIndexWidget(index, header);
        setFirstColumnSpanned(index.row(), {}, true);
        expand(index);
    }
    updateHeaders();

    themeWillChange_ = theme_->objectWillChange.sink([this] { scheduleRefresh(); });
    follow();
}

ThemeItemListView::~ThemeItemListView()
{
    // Both kinds of callback capture this, so the subscriptions end before the view goes.
    themeWillChange_.cancel();
    itemWillChange_.clear();
}

void ThemeItemListView::follow()
{
    // The old subscriptions go first; otherwise items that stay in the list would be followed
    // twice, and removed ones would still trigger refreshes.
    itemWillChange_.clear();
    auto schedule = [this] { scheduleRefresh(); };
    // Only the lists of this page matter here, the theme's own and the base ones. Changes to the
    // lists themselves come in through the theme's notice.
    switch (page_) {
    case ThemeItemPage::fontFamilies:
        followItems(theme_->fontFamilies.value(), schedule, itemWillChange_);
        followItems(theme_->baseFontFamilies.value(), schedule, itemWillChange_);
        break;
    case ThemeItemPage::fontStyles:
        followItems(theme_->fontStyles.value(), schedule, itemWillChange_);
        followItems(theme_->baseFontStyles.value(), schedule, itemWillChange_);
        break;
    case ThemeItemPage::shadows:
        followItems(theme_->shadows.value(), schedule, itemWillChange_);
        followItems(theme_->baseShadows.value(), schedule, itemWillChange_);
        break;
    case ThemeItemPage::typographies:
        followItems(theme_->typographies.value(), schedule, itemWillChange_);
        followItems(theme_->baseTypographies.value(), schedule, itemWillChange_);
        break;
    }
}

void ThemeItemListView::scheduleRefresh() { TNTailwindUI::scheduleRefresh(this, refreshPending_, [this] { refresh(); }); }

void ThemeItemListView::refresh()
{
    refreshPending_ = false;
    // Rows that go or move are not the user's choice: the page's selection stays as it is.
    showingSelection_ = true;
    // The steps after this depend on it: the headers read the new section data, follow() takes up
    // the items now in the lists, and the selection is looked up among the new rows.
    model_->update();
    showingSelection_ = false;
    updateHeaders();
    follow();
    // Removing the selected row can make the view pick a neighbour, so the remembered id is
    // applied again here.
    showSelection(shownSelection_);
}

void ThemeItemListView::updateHeaders()
{
    for (int number = 0; number < 2; ++number) {
        const auto& section = model_->section(number);
        // The button is hidden or shown for each section by itself, as its showsAdd says.
        addButtons_[std::size_t(number)]->setVisible(section.showsAdd);
        if (auto* header = indexWidget(model_->index(number, 0)))
            header->findChild<QLabel*>()->setText(localized(section.title.c_str()));
    }
}

void ThemeItemListView::showSelection(const std::string& id)
{
    // The id is kept even if it has no row yet. An item selected before the list has caught up is
    // highlighted by the next refresh().
    shownSelection_ = id;
    // Makes selectionChanged() ignore the signals caused below; otherwise showing a selection
    // would report it back as the user's choice.
    showingSelection_ = true;
    const QModelIndex index = model_->indexOf(id);
    if (index.isValid()) {
        // An index that is already current and selected is left alone, so repeated refreshes do
        // not disturb the selection.
        if (selectionModel()->currentIndex() != index || !selectionModel()->isSelected(index))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else if (selectionModel()->hasSelection() || selectionModel()->currentIndex().isValid()) {
        selectionModel()->clear();
    }
    showingSelection_ = false;
}

std::string ThemeItemListView::selectedId() const
{
    const auto rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? std::string() : model_->idAt(rows.front());
}

void ThemeItemListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base class runs in every case, since it repaints the changed rows.
    QTreeView::selectionChanged(selected, deselected);
    if (showingSelection_)
        return;
    auto id = selectedId();
    // Nothing is reported if the selection ends up at the id already shown. A deselected row gives
    // an empty id, which does go on to select_.
    if (id == shownSelection_)
        return;
    shownSelection_ = id;
    if (select_)
        select_(id);
}

// Builds a menu from the row's entries, or gives null if the id has no row or the row offers
// nothing. The menu belongs to the view until the caller arranges for its deletion.
QMenu* ThemeItemListView::makeMenu(const std::string& id)
{
    const QModelIndex index = model_->indexOf(id);
    if (!index.isValid())
        return nullptr;
    // indexOf() returns only item rows, so the internal id is at least 1 and taking one off gives
    // a proper section number.
    const auto& row = model_->section(int(index.internalId() - 1)).rows[std::size_t(index.row())];
    if (row.menu.empty())
        return nullptr;
    auto* menu = new QMenu(this);
    // A name is shown as it is: a "&" in it must not become a shortcut mark.
    const QString name = fromStd(row.name).replace(QLatin1Char('&'), QLatin1String("&&"));
    for (const auto& entry : row.menu) {
        // One localised text with the name as its argument.
        const QString text = entry.symbol == "trash" ? localized("Remove %1").arg(name)
            : entry.symbol == "doc.on.doc"           ? localized("Duplicate %1").arg(name)
                                                     : localized("Override %1").arg(name);
        // The action is copied because the menu stays open while the event loop runs. A refresh in
        // that time replaces the row and its entries, and a reference into them would dangle.
        auto action = entry.action;
        menu->addAction(symbolIcon(entry.symbol), text, this, [action] { action(); });
    }
    return menu;
}

void ThemeItemListView::contextMenuEvent(QContextMenuEvent* event)
{
    // A click on a header or on empty space gives an empty id, hence no menu.
    auto* menu = makeMenu(model_->idAt(indexAt(event->pos())));
    if (!menu)
        return;
    // Not exec(): an entry may remove this row, which must not happen inside a nested event loop of its own.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once, so the menu cannot be deleted here; the attribute set above does
    // that when it closes.
    menu->popup(event->globalPos());
}

}
