/*
 * Shows a searchable colour list whose state lives in model_: the filter, the current items and
 * the selected row. Text typed in the search field goes to the model, and the model's itemsChanged
 * callback runs fill(), which rebuilds the Qt rows and swaps in a label when nothing is left.
 * Arrow keys and hover change the model's selection first, and showSelection() then copies it to
 * the view. Return or a click ends in the model's pick().
 */
#include "TNTailwindUI/ThemeColorChooserVC.h"

#include "TNTailwindUI/EditorKit.h"

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace TNTailwindUI {

namespace {

QString localized(const char* text) { return QCoreApplication::translate("ThemeColorChooser", text); }

}

QIcon ThemeColorChooserVC::rowIcon(const TNTailwind::ColorStrip& strip)
{
    if (strip.id == TNTailwind::ColorStrip::noneId())
        return symbolIcon("xmark");
    auto c = strip.representedColor();
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 20, 20), 3, 3);
    painter.fillPath(path, QColor::fromRgbF(float(std::clamp(c.red, 0.0, 1.0)), float(std::clamp(c.green, 0.0, 1.0)),
                               float(std::clamp(c.blue, 0.0, 1.0)), float(std::clamp(c.alpha, 0.0, 1.0))));
    return QIcon(picture);
}

ThemeColorChooserVC::ThemeColorChooserVC(QWidget* parent)
    : QWidget(parent)
    , search_(new QLineEdit(this))
    , stack_(new QStackedWidget(this))
    , list_(new QListView(stack_))
    , empty_(new QLabel(localized("No matching colors"), stack_))
    , items_(new QStandardItemModel(this))
{
    search_->setPlaceholderText(localized("Search"));
    search_->installEventFilter(this);
    // textEdited fires for user typing but not for setText(), so setFilter() can write the field
    // without the text coming back here as a second filter.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setFilter(text.toStdString()); });

    list_->setModel(items_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setIconSize({ 20, 20 });
    // Without tracking, Qt reports mouse moves only while a button is down, and hovering would
    // select nothing.
    list_->setMouseTracking(true);
    // Keyboard focus stays in the search field, whose event filter drives the list.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QListView::entered, this, [this](const QModelIndex& index) {
        model_.rowHovered(std::size_t(index.row()));
        showSelection();
    });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // pick() takes no row, so the clicked row is made the model's selection first.
        model_.rowHovered(std::size_t(index.row()));
        model_.pick();
    });

    empty_->setAlignment(Qt::AlignCenter);
    empty_->setTextFormat(Qt::PlainText);
    stack_->addWidget(list_);
    stack_->addWidget(empty_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(search_);
    layout->addWidget(stack_);
    setFixedWidth(220);
    // The height is fixed at eight rows however many colours match, so filtering does not resize
    // the widget.
    stack_->setFixedHeight(TNTailwind::ThemeColorChooserModel::itemHeight * 8);

    // The callback has to be in place before reloadItems(), so that the first load can reach
    // fill().
    model_.itemsChanged = [this] { fill(); };
    model_.reloadItems();
}

ThemeColorChooserVC::~ThemeColorChooserVC()
{
    // Detached first, so the model cannot call fill() while the widget is being torn down.
    model_.itemsChanged = nullptr;
}

void ThemeColorChooserVC::setTheme(std::shared_ptr<TNTailwind::ZelvoTheme> theme)
{
    model_.theme = std::move(theme);
}

void ThemeColorChooserVC::setChooseColor(std::function<void(const std::shared_ptr<TNTailwind::ColorStrip>&)> choose)
{
    model_.chooseColor = std::move(choose);
}

// A missing filter empties the field but reaches the model as nullopt, not as an empty string.
// Equal text is not written again, because setText() would move the cursor to the end.
void ThemeColorChooserVC::setFilter(std::optional<std::string> filter)
{
    QString text = filter ? QString::fromStdString(*filter) : QString();
    if (search_->text() != text)
        search_->setText(text);
    model_.setFilter(std::move(filter));
}

void ThemeColorChooserVC::reloadItems()
{
    model_.reloadItems();
}

// Searches only the items the model lists now. An id that is not among them returns false and
// leaves the selection as it was.
bool ThemeColorChooserVC::selectStrip(const std::string& id)
{
    const auto& items = model_.items();
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (items[row]->id == id) {
            model_.rowHovered(row);
            showSelection();
            // The pop-up lays the list out when it shows: scroll once that is done.
            QTimer::singleShot(0, list_, [this] {
                // The index is read again when the timer fires, since the selection or the rows
                // may have changed by then. With list_ as context, the call is dropped if the list
                // is destroyed first.
                if (auto selected = model_.selectedIndex())
                    list_->scrollTo(items_->index(int(*selected), 0));
            });
            return true;
        }
    }
    return false;
}

bool ThemeColorChooserVC::showsNoColors() const
{
    return stack_->currentWidget() == empty_;
}

void ThemeColorChooserVC::focusSearch()
{
    search_->setFocus(Qt::PopupFocusReason);
}

void ThemeColorChooserVC::fill()
{
    // Clearing the item model also drops the view's selection, which is why showSelection() has to
    // run again after the rows are back.
    items_->clear();
    for (const auto& strip : model_.items()) {
        auto* item = new QStandardItem(rowIcon(*strip), QString::fromStdString(strip->name.value()));
        item->setSizeHint({ 0, TNTailwind::ThemeColorChooserModel::itemHeight });
        items_->appendRow(item);
    }
    stack_->setCurrentWidget(model_.isEmpty() ? static_cast<QWidget*>(empty_) : list_);
    showSelection();
}

void ThemeColorChooserVC::showSelection()
{
    auto selected = model_.selectedIndex();
    if (!selected) {
        list_->clearSelection();
        return;
    }
    auto index = items_->index(int(*selected), 0);
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list_->scrollTo(index);
}

// Handled keys return true, so the line edit does not act on them too; other keys fall through and
// edit the text. Mouse moves are watched but not consumed, so the view still gets them.
bool ThemeColorChooserVC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            model_.selectNext();
            showSelection();
            return true;
        case Qt::Key_Up:
            model_.selectPrevious();
            showSelection();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            model_.pick();
            return true;
        default:
            break;
        }
    }
    if (watched == list_->viewport() && event->type() == QEvent::MouseMove) {
        // Hover selects, also where the view sends no entered() (the pointer moving inside one row's rectangle).
        auto index = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // An empty selection compares unequal to every row, so the first hover selects. Further
        // moves within the selected row do nothing.
        if (index.isValid() && model_.selectedIndex() != std::size_t(index.row())) {
            model_.rowHovered(std::size_t(index.row()));
            showSelection();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}
