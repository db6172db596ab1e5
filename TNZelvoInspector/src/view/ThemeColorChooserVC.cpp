/*
 * A searchable list of a theme's colour strips. Typed text becomes the filter, and reloadItems
 * then rebuilds the strips and the visible rows in the same order, so a row number serves as the
 * key into both. Hovering and the arrow keys only move the selection, while a click, Return or
 * Enter runs itemClicked, which closes the popover and hands the strip to chooseColor. Keyboard
 * focus stays in the search field, whose key presses are filtered here to drive the list.
 */
#include "TNZelvoInspector/view/ThemeColorChooserVC.h"

#include "TNZelvoInspector/ThemeColorContextModel.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/ColorStrip.h>
#include <TNZelvoExtensions/SFIcons.h>
#include <TNZelvoExtensionsUI/ColorWell.h>
#include <TNZelvoExtensionsUI/SymbolIcons.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace TNZelvoInspector {

namespace {

// Draws the 20 by 20 rounded tile shown beside a strip's name. The "none" strip has no colour to
// paint, so it gets a cross, or an empty icon when the symbol image is not available.
QIcon swatch(const TNTailwind::ColorStrip& strip)
{
    if (strip.id == TNTailwind::ColorStrip::noneId()) {
        if (auto cross = TNZelvoExtensions::SymbolImages::xmarkImage())
            return TNZelvoExtensionsUI::icon(cross);
        return {};
    }
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 20, 20), 3, 3);
    painter.fillPath(path, TNZelvoExtensionsUI::toQColor(strip.representedColor()));
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    // The swatch shows the colour itself on the selected row too, untinted by the selection.
    QIcon icon(picture);
    icon.addPixmap(picture, QIcon::Selected);
    return icon;
}

}

ThemeColorChooserVC::ThemeColorChooserVC(QWidget* parent)
    : QWidget(parent)
    , search_(new QLineEdit(this))
    , list_(new QListView)
    , noColors_(new QLabel)
    , content_(new QStackedWidget(this))
    , rows_(new QStandardItemModel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    search_->setPlaceholderText(QCoreApplication::translate("ThemeColorChooserVC", "Search"));
    search_->setClearButtonEnabled(true);
    search_->installEventFilter(this);
    column->addWidget(search_);
    list_->setModel(rows_);
    list_->setUniformItemSizes(true);
    // The list emits `entered` only while mouse tracking is on; hover selection depends on it.
    list_->setMouseTracking(true);
    list_->setIconSize(QSize(20, 20));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Clicking a row must not take focus from the search field, or the event filter would stop
    // seeing arrow and Return keys.
    list_->setFocusPolicy(Qt::NoFocus);
    noColors_->setText(QCoreApplication::translate("ThemeColorChooserVC", "No Colors"));
    noColors_->setAlignment(Qt::AlignCenter);
    noColors_->setEnabled(false);
    content_->addWidget(list_);
    content_->addWidget(noColors_);
    column->addWidget(content_, 1);
    setFixedSize(220, 300);

    // textEdited reports typing only, not setText, so setFilter can write to the field without
    // calling itself again.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { setFilter(text.toStdString()); });
    // Hovering selects without choosing.
    connect(list_, &QListView::entered, this, [this](const QModelIndex& index) { selectIndex(index.row()); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        selectIndex(index.row());
        itemClicked();
    });
    // No items are loaded yet, so the "No Colors" page shows until the first reload.
    updateContent();
}

ThemeColorChooserVC::~ThemeColorChooserVC() = default;

// Takes the filter from typing or from code. Typed text already equals the field's content, so
// setText is skipped; calling it would throw the cursor to the end in the middle of an edit.
void ThemeColorChooserVC::setFilter(std::optional<std::string> filter)
{
    filter_ = std::move(filter);
    const QString text = QString::fromStdString(filter_.value_or(""));
    if (search_->text() != text) {
        QSignalBlocker blocker(search_);
        search_->setText(text);
    }
    reloadItems();
}

// Clearing the rows also clears the selection, so after a reload Return does nothing until a row
// is hovered or reached with an arrow key.
void ThemeColorChooserVC::reloadItems()
{
    items_ = themeColorChooserItems(theme.get(), filter_);
    rows_->clear();
    for (const auto& strip : items_) {
        auto* row = new QStandardItem(swatch(*strip), QString::fromStdString(strip->name.value()));
        row->setSizeHint(QSize(0, itemHeight));
        rows_->appendRow(row);
    }
    updateContent();
}

void ThemeColorChooserVC::updateContent() { content_->setCurrentWidget(items_.empty() ? static_cast<QWidget*>(noColors_) : list_); }

bool ThemeColorChooserVC::showsNoColors() const { return content_->currentWidget() == noColors_; }

int ThemeColorChooserVC::selectedIndex() const
{
    const auto selected = list_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

// Out-of-range rows are ignored and leave the current selection in place.
void ThemeColorChooserVC::selectIndex(int index)
{
    if (index < 0 || index >= rows_->rowCount())
        return;
    list_->selectionModel()->setCurrentIndex(rows_->index(index, 0), QItemSelectionModel::ClearAndSelect);
}

void ThemeColorChooserVC::itemClicked()
{
    const int index = selectedIndex();
    if (index < 0 || std::size_t(index) >= items_.size())
        return;
    // The strip is copied out before the popover closes, so a reload set off by closing or by the
    // callback cannot pull it away.
    const auto strip = items_[std::size_t(index)];
    if (popover)
        popover->close();
    if (chooseColor)
        chooseColor(strip);
}

// Scrolls one turn of the event loop later and reads the selection at that point, so several quick
// key presses end at the row selected last.
void ThemeColorChooserVC::scrollSelectionToVisible()
{
    QPointer<ThemeColorChooserVC> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        const int index = self->selectedIndex();
        if (index >= 0)
            self->list_->scrollTo(self->rows_->index(index, 0));
    });
}

bool ThemeColorChooserVC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            // Consumed also at the ends of the list.
            const int current = selectedIndex();
            // With nothing selected, Down gives 0 and Up gives -2, which the range check drops. In
            // a list of three rows, Down on row 2 gives 3 and is dropped as well, so the selection
            // stops at the ends instead of wrapping.
            const int next = key->key() == Qt::Key_Down ? (current < 0 ? 0 : current + 1) : current - 1;
            if (next >= 0 && next < rows_->rowCount())
                selectIndex(next);
            scrollSelectionToVisible();
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The key is consumed even when no row is selected.
            itemClicked();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ThemeColorChooserVC::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    search_->setFocus();
}

}
