/*
 * Small shared pieces for the editor panes: scaled fonts, a divider, a section header with an add
 * button, a bar that shows a spacing value, symbol images and a queued refresh. Colours written
 * into a child's palette or a pixmap do not follow the theme by themselves, so SectionHeaderView
 * and SymbolView set them again in changeEvent.
 */
#include "TNTailwindUI/EditorKit.h"

#include <TNZelvoExtensions/SFIcons.h>
#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/SymbolIcons.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace TNTailwindUI {

// Scales the point size, so 20 points become 23. The base needs a point size, as pointSizeF()
// gives -1 for a font sized in pixels.
QFont title3Font(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 1.15);
    return font;
}

QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.8);
    return font;
}

Divider::Divider(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Plain);
    setForegroundRole(QPalette::Mid);
    setFixedHeight(1);
}

SectionHeaderView::SectionHeaderView(QString title, QString description, std::optional<QString> addTitle,
    std::function<void()> addItem, QWidget* parent)
    : QWidget(parent)
    , title_(new QLabel(std::move(title)))
    , add_(new QToolButton)
    , description_(new QLabel(std::move(description)))
    , addTitle_(std::move(addTitle))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    title_->setFont(title3Font(font()));
    title_->setTextFormat(Qt::PlainText);
    row->addWidget(title_);
    add_->setAutoRaise(true);
    add_->setIcon(symbolIcon("plus.square"));
    add_->setIconSize({ 16, 16 });
    add_->setCursor(Qt::PointingHandCursor);
    // addItem_ is read at the time of the click, so setAddItem() can swap the action without a new
    // connection.
    QObject::connect(add_, &QToolButton::clicked, this, [this] {
        if (addItem_)
            addItem_();
    });
    row->addWidget(add_);
    row->addStretch(1);
    column->addLayout(row);
    description_->setTextFormat(Qt::PlainText);
    description_->setWordWrap(true);
    column->addWidget(description_);
    // Comes after the layouts have given the button its parent: showing a button without one would
    // open it as a window of its own.
    setAddItem(std::move(addItem));
    applyColors();
}

void SectionHeaderView::setAddItem(std::function<void()> addItem)
{
    addItem_ = std::move(addItem);
    add_->setVisible(bool(addItem_));
}

void SectionHeaderView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void SectionHeaderView::applyColors()
{
    QPalette palette = description_->palette();
    // The colour is derived from this widget's palette, because the description's own WindowText
    // is already overridden after the first call.
    palette.setColor(QPalette::WindowText, TNZelvoExtensionsUI::secondaryLabelColor(this->palette()));
    description_->setPalette(palette);
}

SpacingGauge::SpacingGauge(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SpacingGauge::setValue(std::int64_t value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

void SpacingGauge::setOpacity(double opacity)
{
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

QColor SpacingGauge::barColor() { return QColor(0, 122, 255); }

void SpacingGauge::paintEvent(QPaintEvent*)
{
    if (value_ <= 0)
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setOpacity(opacity_);
    // Wider than the gauge: centred and clipped, so a huge value cannot overflow the geometry.
    const double width = double(std::min<std::int64_t>(value_, 1 << 20));
    // Negative when the bar is wider than the gauge: a value of 300 in a width of 200 gives -50,
    // so the bar runs from -50 to 250 and the clip keeps 0 to 200. A value of 40 starts at 80.
    const double left = (this->width() - width) / 2;
    painter.fillRect(QRectF(left, 0, width, height()), barColor());
}

QPixmap symbolPixmap(std::string_view name, int points, const QColor& color, double devicePixelRatio)
{
    auto picture = TNZelvoExtensions::SymbolImages::systemSymbol(name);
    if (!picture)
        return {};
    // Rounds to the nearest pixel: 15 points at a ratio of 1.25 are 18.75, so 19 pixels. The ratio
    // set on the result makes it still count as about 15 points wide in a layout.
    int pixels = int(points * devicePixelRatio + 0.5);
    QPixmap result = TNZelvoExtensionsUI::pixmap(*picture, { pixels, pixels }, color);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

// The queued call keeps a reference to pending, which must live as long as owner; Qt drops the
// call if owner is deleted first. refresh must clear pending itself, or later requests return at
// once. If a direct refresh has cleared it in the meantime, the queued call does nothing.
void scheduleRefresh(QObject* owner, bool& pending, std::function<void()> refresh)
{
    if (pending)
        return;
    pending = true;
    QMetaObject::invokeMethod(owner, [&pending, refresh = std::move(refresh)] {
        if (pending)
            refresh();
    }, Qt::QueuedConnection);
}

QIcon symbolIcon(std::string_view name)
{
    auto picture = TNZelvoExtensions::SymbolImages::systemSymbol(name);
    if (!picture)
        return {};
    return TNZelvoExtensionsUI::icon(std::move(picture));
}

SymbolView::SymbolView(int points, QWidget* parent)
    : QLabel(parent)
    , points_(points)
{
    setAlignment(Qt::AlignCenter);
}

void SymbolView::setSymbolName(QString name)
{
    // A name whose picture was not found leaves no pixmap, so setting the same name again makes
    // another attempt.
    if (name == name_ && !pixmap().isNull())
        return;
    name_ = std::move(name);
    redraw();
}

void SymbolView::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        redraw();
}

void SymbolView::redraw()
{
    QColor color = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    setPixmap(symbolPixmap(name_.toStdString(), points_, color, devicePixelRatioF()));
}

}
