/*
 * Draws a compact combo box by hand and selects its entries by value instead of by index. The
 * wanted value is kept in selection_, apart from the entries, and showSelection turns it into an
 * index whenever either of them changes. Only a user's choice calls selectionChanged; changes made
 * from code run with the widget's signals blocked.
 */
#include "TNZelvoInspector/view/ZelvoNSPopup.h"

#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace TNZelvoInspector {

ZelvoNSPopup::ZelvoNSPopup(QWidget* parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // The index must fit items_, since that list, not the combo box, supplies the value.
        if (index < 0 || std::size_t(index) >= items_.size())
            return;
        selection_ = items_[std::size_t(index)].value;
        showSelection();
        if (selectionChanged)
            selectionChanged(selection_);
    });
}

QFont ZelvoNSPopup::titleFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(11);
    return font;
}

// Replaces the entries but keeps selection_, so a value set before its entry exists becomes
// selected once the entry arrives. An equal list returns early and leaves the widget untouched.
void ZelvoNSPopup::setItems(std::vector<PopupValue> items)
{
    if (items == items_)
        return;
    items_ = std::move(items);
    QSignalBlocker blocker(this);
    clear();
    for (const auto& item : items_)
        addItem(item.title);
    showSelection();
    updateGeometry();
}

void ZelvoNSPopup::setSelection(const QString& value)
{
    selection_ = value;
    showSelection();
}

void ZelvoNSPopup::showSelection()
{
    // An index of -1 stays when no entry has the value; the title is then empty, while selection_
    // still remembers the value.
    int index = -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].value == selection_) {
            index = int(i);
            break;
        }
    }
    QSignalBlocker blocker(this);
    setCurrentIndex(index);
    update();
    // With dynamic size the width follows the shown title, so the layout must ask for the size
    // again.
    if (dynamicSize_)
        updateGeometry();
}

QString ZelvoNSPopup::shownTitle() const
{
    const int index = currentIndex();
    return index >= 0 && std::size_t(index) < items_.size() ? items_[std::size_t(index)].title : QString();
}

void ZelvoNSPopup::setLinked(bool linked)
{
    linked_ = linked;
    update();
}

void ZelvoNSPopup::setDynamicSize(bool dynamicSize)
{
    dynamicSize_ = dynamicSize;
    updateGeometry();
}

// The disabled colour takes precedence over the white of the linked state.
QColor ZelvoNSPopup::foregroundColor() const
{
    if (!isEnabled())
        return TNZelvoExtensionsUI::tertiaryLabelColor(palette());
    return linked_ ? QColor(Qt::white) : TNZelvoExtensionsUI::labelColor(palette());
}

QSize ZelvoNSPopup::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const QSizeF measured(metrics.horizontalAdvance(shownTitle()), metrics.height());
    // The dynamic width is the title plus 22, rounded up: a title 40.3 wide gives 63. Otherwise
    // the width is 70 whatever the title.
    if (dynamicSize_)
        return QSize(int(std::ceil(measured.width() + 22)), 18);
    return QSize(70, int(std::ceil(measured.height())));
}

void ZelvoNSPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor foreground = foregroundColor();
    const QRectF frame = rect();

    // The interior moves 3 left and widens by 10, as the title sits closer to the edge than a bezel allows.
    const QRectF interior(frame.x() - 3, frame.y(), frame.width() + 10, frame.height());
    // For a frame 100 wide, the title runs from 3 to 75 and the chevron starts at 84, so the two
    // never meet.
    const QRectF titleRect = interior.adjusted(6, 0, -(10 + 16 + 6), 0);
    painter.setFont(titleFont());
    painter.setPen(foreground);
    // The title's width is the frame's less 28, so a narrower frame would give a negative one; it
    // is held at zero for the eliding.
    const QString title = QFontMetricsF(titleFont()).elidedText(shownTitle(), Qt::ElideRight, std::max(0.0, titleRect.width()));
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);

    // The chevron: 6 x 3 at maxX - 16, stroked 1 point with round caps.
    const QRectF chevron(frame.width() - 16, frame.height() / 2 - 2.5, 6, 3);
    QPainterPath path;
    path.moveTo(chevron.left(), chevron.top());
    path.lineTo(chevron.center().x(), chevron.bottom());
    path.lineTo(chevron.right(), chevron.top());
    QPen pen(foreground, 1);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void ZelvoNSPopup::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    // Colours are worked out while painting from the enabled state and the palette, so a change in
    // either needs a repaint.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

}
