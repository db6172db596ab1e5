/*
 * Draws the rows of an outline and runs their title editor, keeping one cached cell per tree node
 * for what the row shows. A paint fetches the row's cell, making and filling it if missing, then
 * draws the content over the style's background. A change in a cell comes back as a repaint of its
 * row, and painting a loading row starts the timer that turns the spinners. Installing options
 * views and dropping cells of released nodes are queued, to stay out of a paint in progress.
 * Keystrokes go straight into the item, so undoing an edit means writing the starting title back.
 */
#include "OutlineCellDelegate.h"

#include "QZOutlineView/OutlineItemModel.h"
#include "QZOutlineView/OutlineView.h"
#include "QZOutlineView/OutlineViewHandler.h"
#include "QZOutlineView/OutlineViewTextField.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace QZOutlineView {

namespace {

/// The right part of a row that holds the item's options view. Masked to that view, so presses elsewhere
/// reach the row. The host owns the view: it is handed back, not deleted, when the row goes.
class OptionsContainer final : public QWidget {
public:
    explicit OptionsContainer(QWidget* options)
        : options_(options)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch(1);
        layout->addWidget(options);
        options->show();
        // The layout places the options view later, so the mask is set from its move and resize
        // events rather than here.
        options->installEventFilter(this);
    }
    ~OptionsContainer() override
    {
        // QWidget's destructor deletes child widgets, so the options view has to be unparented
        // before it runs. The pointer is null when the host has already deleted the view.
        if (options_) {
            options_->removeEventFilter(this);
            options_->hide();
            options_->setParent(nullptr);
        }
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The view's geometry is in this container's coordinates, as a mask needs. The event is
        // only watched, so false lets it go on to the view.
        if (object == options_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            setMask(options_->geometry());
        return false;
    }

private:
    QPointer<QWidget> options_;
};

const QColor warningYellow(255, 204, 0);

int optionsWidth(const OutlineCell& cell)
{
    // The size hint is used rather than the actual width, so the title leaves room even before the
    // queued installOptionsView has placed the view.
    QWidget* options = cell.optionsView();
    return options ? options->sizeHint().width() : 0;
}

void paintWarning(QPainter* painter, const QRectF& rect)
{
    QPainterPath triangle;
    triangle.moveTo(rect.center().x(), rect.top() + 1);
    triangle.lineTo(rect.right() - 0.5, rect.bottom() - 1);
    triangle.lineTo(rect.left() + 0.5, rect.bottom() - 1);
    triangle.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(triangle, warningYellow);
    painter->setPen(QPen(Qt::black, 1.6));
    double x = rect.center().x();
    // In a 16 pixel square the bar of the exclamation mark runs from 6 to 10.5 below the top, and
    // its dot sits at 13.
    painter->drawLine(QPointF(x, rect.top() + 6), QPointF(x, rect.bottom() - 5.5));
    painter->drawPoint(QPointF(x, rect.bottom() - 3));
}

void paintSpinner(QPainter* painter, const QRectF& rect, int phase, const QColor& color)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPointF centre = rect.center();
    for (int spoke = 0; spoke < 8; ++spoke) {
        QColor shade = color;
        // Opacity climbs from 0.2 to 1 around the ring and drops back at the spoke equal to the
        // phase. At phase 3, spoke 3 gives 0 / 7 and is faintest, while spoke 2 gives 7 / 7 and is
        // solid. Adding 8 before the subtraction keeps the remainder from going negative.
        shade.setAlphaF(0.2f + 0.8f * float((spoke + 8 - phase % 8) % 8) / 7.0f);
        painter->setPen(QPen(shade, 1.8, Qt::SolidLine, Qt::RoundCap));
        // Spokes are 45 degrees apart. The y axis points down, so a growing phase turns the
        // spinner clockwise.
        double angle = spoke * M_PI / 4;
        QPointF direction(std::cos(angle), std::sin(angle));
        painter->drawLine(centre + direction * 3.5, centre + direction * 7);
    }
}

}

OutlineCellDelegate::OutlineCellDelegate(OutlineView& view)
    : QStyledItemDelegate(&view)
    , view_(view)
{
    // The timer is only connected here; paintItem starts it when a loading row is drawn.
    connect(&spinner_, &QTimer::timeout, this, [this] { spin(); });
}

OutlineCellDelegate::~OutlineCellDelegate() = default;

OutlineCell* OutlineCellDelegate::existingCell(const TreeNode& node) const
{
    // The key is a bare address, which a new node may reuse after the old one is freed. The cell's
    // treeNode() turns null once its own node is gone, so such a leftover entry is not taken for
    // the new node's cell.
    auto found = cells_.find(&node);
    if (found == cells_.end() || found->second->treeNode() != &node)
        return nullptr;
    return found->second.get();
}

OutlineCell* OutlineCellDelegate::cellFor(const QModelIndex& index) const
{
    const TreeNode* treeNode = OutlineView::treeNodeAt(index);
    if (!treeNode)
        return nullptr;
    if (OutlineCell* cell = existingCell(*treeNode))
        return cell;
    const ItemNode* node = treeNode->representedObject();
    // Painting is const in Qt's interface, yet a cell made during a paint needs a callback and
    // queued calls that change the delegate.
    auto* self = const_cast<OutlineCellDelegate*>(this);
    auto changed = [self](OutlineCell& cell) { self->cellChanged(cell); };
    std::shared_ptr<OutlineCell> cell;
    if (node->isGroup)
        cell = std::make_shared<OutlineViewHeaderCellView>(*node, changed);
    else
        cell = std::make_shared<OutlineViewCellView>(*node, changed, enableFontAwesome);
    // A stale entry under the same address belongs to a released node.
    cells_[treeNode] = cell;
    self->scheduleSweep();
    // The cell must already be owned by a shared pointer here, because loading an image takes
    // weak_from_this().
    cell->configure();
    if (cell->optionsView()) {
        // Not while painting: a new index widget lays the view out again.
        QMetaObject::invokeMethod(self, [self, weak = std::weak_ptr<OutlineCell>(cell)] {
            // The cell may have been swept or dropped by reload() before this queued call runs,
            // hence the weak pointer.
            if (auto cell = weak.lock())
                self->installOptionsView(*cell);
        }, Qt::QueuedConnection);
    }
    return cell.get();
}

void OutlineCellDelegate::reload()
{
    // The hovered row is left first, while its cell is still in the map and its options view can
    // be told.
    hover({});
    for (auto& [node, cell] : cells_) {
        if (cell->optionsView() && cell->treeNode())
            if (auto* model = dynamic_cast<OutlineItemModel*>(view_.model()))
                view_.setIndexWidget(model->indexFor(*cell->treeNode()), nullptr);
    }
    cells_.clear();
    spinner_.stop();
}

void OutlineCellDelegate::scheduleSweep()
{
    // Requests made before the queued sweep runs collapse into one. Queuing also keeps cells from
    // being destroyed under a caller that holds the plain pointer from cellFor().
    if (std::exchange(sweepQueued_, true))
        return;
    QMetaObject::invokeMethod(this, [this] { sweep(); }, Qt::QueuedConnection);
}

void OutlineCellDelegate::sweep()
{
    // Cleared before erasing, so a request raised while cells are being destroyed queues another
    // pass instead of being lost.
    sweepQueued_ = false;
    std::erase_if(cells_, [](const auto& entry) { return !entry.second->treeNode(); });
}

void OutlineCellDelegate::cellChanged(OutlineCell& cell)
{
    // The row is looked up anew on each change, since it may have moved since the cell was made. A
    // released node or another kind of model leaves nothing to repaint.
    const TreeNode* node = cell.treeNode();
    auto* model = dynamic_cast<OutlineItemModel*>(view_.model());
    if (!node || !model)
        return;
    QModelIndex index = model->indexFor(*node);
    if (index.isValid())
        view_.update(index);
}

void OutlineCellDelegate::installOptionsView(OutlineCell& cell)
{
    // This runs from the event loop after the cell was made, so node, model and options view are
    // all checked again.
    const TreeNode* node = cell.treeNode();
    auto* model = dynamic_cast<OutlineItemModel*>(view_.model());
    QWidget* options = cell.optionsView();
    if (!node || !model || !options)
        return;
    QModelIndex index = model->indexFor(*node);
    // The view takes ownership of the container, while the options view inside stays the host's.
    if (index.isValid())
        view_.setIndexWidget(index, new OptionsContainer(options));
}

void OutlineCellDelegate::hover(const QModelIndex& index)
{
    // A row scrolled under a resting pointer may not have been painted yet: its cell is made here.
    OutlineCell* cell = cellFor(index);
    // The hovered cell is held by a QPointer, which turns null if the cell is destroyed, so a
    // freed cell is never compared or told. Moving within one row ends here.
    if (cell == hovered_.data())
        return;
    // The old row hears that the pointer left before the new one hears that it came. An invalid
    // index yields no cell, so then only the leaving is reported.
    if (hovered_)
        hovered_->setHovered(false);
    hovered_ = cell;
    if (cell)
        cell->setHovered(true);
}

void OutlineCellDelegate::spin()
{
    ++spinPhase_;
    auto* model = dynamic_cast<OutlineItemModel*>(view_.model());
    bool visible = false;
    for (auto& [key, cell] : cells_) {
        auto* item = dynamic_cast<OutlineViewCellView*>(cell.get());
        if (!item || item->imageState() != OutlineViewCellView::ImageState::loading || !item->treeNode() || !model)
            continue;
        // Loading rows that are scrolled out of sight or have no valid index are not repainted and
        // do not keep the timer running.
        QModelIndex index = model->indexFor(*item->treeNode());
        if (!index.isValid() || !view_.visualRect(index).intersects(view_.viewport()->rect()))
            continue;
        visible = true;
        view_.update(index);
    }
    // No visible row loads: the timer stops, and the next paint of a loading row starts it again.
    if (!visible)
        spinner_.stop();
}

// Measures the title on one line, then keeps as many whole characters from each end as fit in half
// the width left beside the ellipsis. With glyphs 10 wide, an ellipsis of 10 and a width of 110,
// each half is 50: a title of 20 characters keeps 0 to 5 and 15 to 20. When the title fits, text
// and formats are returned untouched.
QString OutlineCellDelegate::elidedTitle(const QString& text, QList<QTextLayout::FormatRange>& formats, const QFont& font, qreal width)
{
    QTextLayout layout(text, font);
    // Set before the layout begins, because a format's font changes the measured widths.
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    qreal natural = line.naturalTextWidth();
    if (natural <= width)
        return text;
    const QChar ellipsis(0x2026);
    // Clamped at 0, so a width smaller than the ellipsis gives empty halves rather than negative
    // ones.
    qreal half = std::max<qreal>(0, (width - QFontMetricsF(font).horizontalAdvance(ellipsis)) / 2);
    int head = 0;
    // Stepping by cursor positions avoids cutting through a surrogate pair or a combined
    // character. At the end of the text the next position no longer grows, which ends the loop.
    for (int next = layout.nextCursorPosition(0); next > head && next <= text.size() && line.cursorToX(next) <= half;
         next = layout.nextCursorPosition(next))
        head = next;
    int tail = int(text.size());
    // Works back from the end and stops at the head, so the two kept parts cannot overlap.
    for (int previous = layout.previousCursorPosition(tail); previous < tail && previous >= head && natural - line.cursorToX(previous) <= half;
         previous = layout.previousCursorPosition(previous))
        tail = previous;
    QList<QTextLayout::FormatRange> cut;
    for (const auto& format : formats) {
        // A format may reach into both kept parts and is then split in two. With head 5 and tail
        // 15, a run from 3 to 17 becomes 3 to 5 and, past the ellipsis at 5, 6 to 8.
        int start = format.start, end = format.start + format.length;
        if (start < head)
            cut.append({ start, std::min(end, head) - start, format.format });
        if (end > tail) {
            int from = std::max(start, tail);
            cut.append({ from - tail + head + 1, end - from, format.format });
        }
    }
    formats = cut;
    return text.left(head) + ellipsis + text.mid(tail);
}

void OutlineCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    OutlineCell* cell = cellFor(index);
    if (!cell) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The style gets a copy without text or icon, so it draws the row's background and selection
    // while the title and image are drawn below from the cell.
    QStyleOptionViewItem background(option);
    initStyleOption(&background, index);
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    // The row painters change pen, font, hints and clip; without save and restore these would
    // carry over into the next row.
    painter->save();
    if (auto* item = dynamic_cast<OutlineViewCellView*>(cell))
        paintItem(painter, option, *item);
    else
        paintHeader(painter, option, *cell);
    painter->restore();
}

void OutlineCellDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option, OutlineCell& cell) const
{
    // A row 200 wide with an options view of 30 leaves the title 200 - 4 - 34 = 162.
    QRect rect = option.rect.adjusted(4, 0, -4 - optionsWidth(cell), 0);
    QList<QTextLayout::FormatRange> none;
    QString shown = elidedTitle(cell.displayedTitle(), none, option.font, rect.width());
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void OutlineCellDelegate::paintItem(QPainter* painter, const QStyleOptionViewItem& option, OutlineViewCellView& cell) const
{
    QRect rect = option.rect;
    // With an image width of 20, a row starting at 0 has its image from 4 to 20 and its title at
    // 26. updateEditorGeometry repeats this sum and has to change with it.
    int x = rect.left() + 2;
    if (cell.imageWidth()) {
        QRectF image(x + 2, rect.center().y() - 7.5, 16, 16);
        switch (cell.imageState()) {
        case OutlineViewCellView::ImageState::image: {
            // Fitted into the square without distortion: a 32 by 16 image becomes 16 by 8,
            // centred.
            QSizeF size = QSizeF(cell.image().size()).scaled(image.size(), Qt::KeepAspectRatio);
            QRectF target(image.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, cell.image());
            break;
        }
        case OutlineViewCellView::ImageState::loading:
            paintSpinner(painter, image, spinPhase_, option.palette.color(QPalette::Text));
            // Starting a running timer would reset its interval, so frequent repaints could hold
            // back the tick.
            if (!spinner_.isActive())
                spinner_.start(spinnerInterval);
            break;
        case OutlineViewCellView::ImageState::warning:
            paintWarning(painter, image);
            break;
        case OutlineViewCellView::ImageState::none:
            break;
        }
        x += cell.imageWidth() + 4;
    }
    int right = rect.right() - 2 - optionsWidth(cell);
    bool selected = option.state & QStyle::State_Selected;
    QList<QTextLayout::FormatRange> formats = cell.titleFormats();
    // The match is added before eliding, so that it is cut and shifted together with the icon font
    // runs. Its own text colour overrides the pen, on selected rows too.
    if (auto highlight = cell.highlight()) {
        QTextLayout::FormatRange match;
        match.start = highlight->first;
        match.length = highlight->second;
        match.format.setBackground(option.palette.color(QPalette::Highlight));
        match.format.setForeground(option.palette.color(QPalette::Text));
        formats.append(match);
    }
    QString shown = elidedTitle(cell.displayedTitle(), formats, option.font, right - x);
    // Laid out anew, because eliding may have changed both the text and the format positions.
    QTextLayout layout(shown, option.font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    QColor color = selected ? option.palette.color(QPalette::HighlightedText) : cell.titleColor().value_or(option.palette.color(QPalette::Text));
    painter->setPen(color);
    // Keeps the title out of the options view's space even when only the ellipsis is left and is
    // still too wide. Intersecting respects the clip already set on the painter.
    painter->setClipRect(QRect(x, rect.top(), std::max(0, right - x), rect.height()), Qt::IntersectClip);
    layout.draw(painter, QPointF(x, rect.top() + (rect.height() - line.height()) / 2));
}

QSize OutlineCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width is asked for, since titles are elided to whatever width the row has.
    return QSize(0, rowHeight);
}

QWidget* OutlineCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const TreeNode* node = OutlineView::treeNodeAt(index);
    // Returning no editor is what keeps group rows from being renamed.
    if (!node || node->representedObject()->isGroup)
        return nullptr;
    auto* field = new OutlineViewTextField(parent);
    // The persistent index follows the row if it moves during the edit. The signal fires for the
    // user's edits only, so the setText() calls in this class write nothing to the item.
    connect(field, &QLineEdit::textEdited, this, [this, row = QPersistentModelIndex(index)](const QString& text) { writeTitle(row, text); });
    return field;
}

void OutlineCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* field = qobject_cast<OutlineViewTextField*>(editor);
    const TreeNode* node = OutlineView::treeNodeAt(index);
    if (!field || !node)
        return;
    if (auto item = node->representedObject()->item()) {
        // Kept as the title to return to on Escape, or when the field is left empty.
        field->rawStringValue = QString::fromStdString(item->outlineViewItemTitle());
        field->setText(field->rawStringValue);
    }
    // eventFilter receives only the field, so the row travels with it as a property.
    field->setProperty("outlineRow", QVariant::fromValue(QPersistentModelIndex(index)));
}

void OutlineCellDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // Every keystroke has been written already.
}

void OutlineCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QRect rect = option.rect;
    int x = rect.left() + 2;
    if (auto* cell = dynamic_cast<OutlineViewCellView*>(cellFor(index)); cell && cell->imageWidth())
        x += cell->imageWidth() + 4;
    editor->setGeometry(QRect(x, rect.top() + 2, std::max(0, rect.right() - x), rect.height() - 4));
}

// Settles the title as the editor goes: the cell is refilled from the item, because an item
// without a title publisher would not report the edit. A cell that was never made is not made
// here.
void OutlineCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    auto* field = qobject_cast<OutlineViewTextField*>(editor);
    if (field && field->text().isEmpty())
        writeTitle(index, field->rawStringValue); // an empty title is never left behind
    if (const TreeNode* node = OutlineView::treeNodeAt(index))
        if (OutlineCell* cell = existingCell(*node))
            if (auto item = node->representedObject()->item())
                cell->setTitle(item->outlineViewItemTitle());
    QStyledItemDelegate::destroyEditor(editor, index);
}

void OutlineCellDelegate::writeTitle(const QModelIndex& index, const QString& title) const
{
    const TreeNode* node = OutlineView::treeNodeAt(index);
    std::shared_ptr<ItemProtocol> item = node ? node->representedObject()->item() : nullptr;
    if (item)
        item->setOutlineViewItemTitle(title.toStdString());
    // The handler is told even when the row's node or item is gone, and then receives a null item.
    if (auto handler = this->handler.lock())
        handler->titleDidChange(item);
}

bool OutlineCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* field = qobject_cast<OutlineViewTextField*>(object);
    if (!field)
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            // The keystrokes were written as typed: the title goes back to where editing began.
            writeTitle(field->property("outlineRow").value<QPersistentModelIndex>(), field->rawStringValue);
            // Setting the text does not write to the item, which is why the title is written
            // separately above.
            field->setText(field->rawStringValue);
            emit closeEditor(field, RevertModelCache);
            return true;
        }
        // Swallowed, so an empty title cannot be committed and the editor stays open.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && field->text().isEmpty())
            return true;
    }
    // The base class commits and closes the editor when focus is lost; stopping the event here
    // prevents that while the field is empty.
    if (event->type() == QEvent::FocusOut && field->text().isEmpty())
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

}
