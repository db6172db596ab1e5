/*
 * A combo box that paints itself as a flat title with a chevron and keeps its selection as a
 * string value rather than a row. A user's choice is turned into that value and reported through
 * selectionChanged, while setItems() and setSelection() change the display with signals blocked.
 * Title and arrow colours are mixed from an unlinked and a linked colour by linkProgress_, which
 * the owner may move step by step.
 */
#include "TNTailwindUI/TypographyPopup.h"

#include "Transition.h"

#include <TNTailwind/editors/SpacingControlRules.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <cmath>

namespace TNTailwindUI::Typography {

namespace Rules = TNTailwind::TypographyEditor;

namespace {

QColor qColor(const Platform::Color& c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

}

ZelvoNSPopup::ZelvoNSPopup(QWidget* parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::TabFocus);
    // activated comes from the user's choice, not from setCurrentIndex(), so selectionChanged does
    // not answer changes made in code.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || std::size_t(index) >= items_.size())
            return;
        selection_ = items_[std::size_t(index)].value;
        showSelection();
        if (selectionChanged)
            selectionChanged(selection_);
    });
}

QFont ZelvoNSPopup::titleFont(const QFont& base)
{
    QFont font = base;
    // Eleven points against a thirteen-point system font.
    font.setPointSizeF(base.pointSizeF() * 11 / 13);
    return font;
}

// selection_ survives the refill, and showSelection() looks up its row in the new items. The
// blocker keeps the index changes made by clear() and addItem() from reaching listeners.
void ZelvoNSPopup::setItems(std::vector<PopupValue> items)
{
    items_ = std::move(items);
    QSignalBlocker blocker(this);
    clear();
    for (const auto& item : items_)
        addItem(QString::fromStdString(item.title));
    showSelection();
}

void ZelvoNSPopup::setSelection(const std::string& value)
{
    selection_ = value;
    showSelection();
}

// A value without a matching item shows the first row, yet selection_ keeps it, so a later
// setItems() that contains it shows it properly. With no items the index is -1, and with duplicate
// values the first match wins.
void ZelvoNSPopup::showSelection()
{
    int index = items_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].value == selection_) {
            index = int(i);
            break;
        }
    QSignalBlocker blocker(this);
    setCurrentIndex(index);
    update();
}

// Jumps the colour to its end state. A caller running an animation has to call setLinkProgress()
// afterwards to put the intermediate value back.
void ZelvoNSPopup::setLinked(bool linked)
{
    linked_ = linked;
    setLinkProgress(linked ? 1 : 0);
}

void ZelvoNSPopup::setLinkProgress(double progress)
{
    linkProgress_ = progress;
    update();
}

bool ZelvoNSPopup::isDarkAppearance() const
{
    return TNZelvoExtensionsUI::isDark(palette());
}

QColor ZelvoNSPopup::titleColor() const
{
    auto appearance = isDarkAppearance() ? Rules::Appearance::dark : Rules::Appearance::light;
    return mixed(qColor(Rules::popupTitleColor(false, appearance)), qColor(Rules::popupTitleColor(true, appearance)), linkProgress_);
}

QColor ZelvoNSPopup::arrowColor() const
{
    auto appearance = isDarkAppearance() ? Rules::Appearance::dark : Rules::Appearance::light;
    return mixed(qColor(Rules::popupArrowColor(false, appearance)), qColor(Rules::popupArrowColor(true, appearance)), linkProgress_);
}

// The width is fixed and does not depend on the titles; longer ones are elided when painted.
QSize ZelvoNSPopup::sizeHint() const
{
    QFontMetricsF metrics(titleFont(font()));
    return QSize(int(Rules::popupWidth), int(std::ceil(metrics.height())));
}

void ZelvoNSPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();

    // The interior moves 3 left and widens by 10: the title sits closer to the edge than a bezel would allow.
    const QRectF interior(frame.x() - 3, frame.y(), frame.width() + 10, frame.height());
    // For a width of 70, the interior runs from -3 to 77 and the title from 3 to 45, which leaves
    // the right side free for the chevron.
    const QRectF titleRect = interior.adjusted(6, 0, -(10 + 16 + 6), 0);
    QFont font = titleFont(this->font());
    painter.setFont(font);
    painter.setPen(titleColor());
    QString title = currentIndex() >= 0 ? itemText(currentIndex()) : QString();
    // In a very narrow widget the title width turns negative, so it is held at zero for the
    // elision.
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(font).elidedText(title, Qt::ElideRight, std::max(0.0, titleRect.width())));

    auto points = Rules::popupChevron({ { frame.x(), frame.y() }, { frame.width(), frame.height() } });
    QPainterPath path;
    path.moveTo(points[0].x, points[0].y);
    path.lineTo(points[1].x, points[1].y);
    path.lineTo(points[2].x, points[2].y);
    QPen pen(arrowColor(), 1);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

}
