/*
 * Lays out four spacing controls around a central link box, each side having a draggable number
 * and a popup of which one kind is visible at a time. Input is written to the shared SpacingModel,
 * and the model's will-change signal queues a single refresh() that copies the stored state back
 * into the child widgets. Link changes run through Transition objects, so field fills, text and
 * dashed lines change colour together. A click on the glyph switches between custom numbers and
 * popups, and one in the link box toggles a link.
 */
#include "TNTailwindUI/TypographySpacingView.h"

#include "Transition.h"

#include "TNTailwindUI/EditorKit.h"
#include "TNTailwindUI/InspectorColorView.h"

#include <TNTailwind/editors/ControlAnimation.h>

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace TNTailwindUI::Typography {

namespace Rules = TNTailwind::TypographyEditor;
using SpacingModel = TNTailwind::TypographyEditor::SpacingModel;

namespace {

constexpr double controlWidth = 70;
constexpr double controlHeight = 18;
constexpr double glyphSize = 16;

Rules::Appearance appearanceOf(const QWidget& widget)
{
    return TNZelvoExtensionsUI::isDark(widget.palette()) ? Rules::Appearance::dark : Rules::Appearance::light;
}

QColor qColor(const Platform::Color& c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

void paintFieldLook(QPainter& painter, const QRectF& rect, const QColor& fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The shape stops 1.5 short of the bottom so that its shadow, one lower, still fits: in a
    // height of 18 the fill ends at 16.5 and the shadow at 17.5.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -1.5), 3, 3);
    // The drop shadow: black at a third, one point down.
    painter.fillPath(path.translated(0, 1), QColor(0, 0, 0, 84));
    painter.fillPath(path, fill);
}

}

SpacingField::SpacingField(QWidget* parent)
    : QWidget(parent)
    , link_(new Transition(*this, TNTailwind::ControlAnimation::linkToggle, [this] { linkProgressChanged(); }))
{
}

// linked_ changes at once, while the progress used for colours may still be on its way. Code that
// paints should read linkProgress(), not the flag.
void SpacingField::setLinked(bool linked, Change change)
{
    linked_ = linked;
    if (change == Change::animated)
        link_->animateTo(linked ? 1 : 0);
    else
        link_->jumpTo(linked ? 1 : 0);
}

double SpacingField::linkProgress() const
{
    return link_->value();
}

// Both end colours are worked out from the palette on each call, so nothing cached has to be
// renewed when the appearance changes.
QColor SpacingField::fillColor() const
{
    auto colorOf = [this](bool linked) {
        auto fill = Rules::fieldFill(linked, appearanceOf(*this));
        return fill.accent ? TNZelvoExtensionsUI::accentColor(palette()) : qColor(fill.color);
    };
    return mixed(colorOf(false), colorOf(true), linkProgress());
}

void SpacingField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFieldLook(painter, QRectF(rect()), fillColor());
}

NumberView::NumberView(std::shared_ptr<SpacingModel> model, Side side, QUndoStack* undoStack, QWidget* parent)
    : SpacingField(parent)
    , model_(std::move(model))
    , side_(side)
    , undo_(std::make_unique<HostUndoGroup>(undoStack))
    , drag_(undo_.get())
{
    setCursor(Qt::SizeVerCursor);
}

// Closes a drag that is still open when the widget goes away before the button is released.
NumberView::~NumberView()
{
    drag_.end();
}

std::int64_t NumberView::value() const
{
    return model_->number(side_);
}

QString NumberView::text() const
{
    return QString::number(qlonglong(value()));
}

QColor NumberView::textColor() const
{
    auto colorOf = [this](bool linked) {
        // No colour from the rules means the palette's label colour is used for that state.
        if (auto color = Rules::numberTextColor(linked))
            return qColor(*color);
        return TNZelvoExtensionsUI::labelColor(palette());
    };
    return mixed(colorOf(false), colorOf(true), linkProgress());
}

void NumberView::paintEvent(QPaintEvent* event)
{
    // The base call opens and closes its own painter before the next one starts, since a widget
    // may have only one active painter. The text then lies over the fill.
    SpacingField::paintEvent(event);
    QPainter painter(this);
    painter.setFont(ZelvoNSPopup::titleFont(font()));
    painter.setPen(textColor());
    // The text area is one pixel shorter at the bottom, which centres the number on the field
    // rather than on field plus shadow.
    painter.drawText(rect().adjusted(0, 0, 0, -1), Qt::AlignCenter, text());
}

void NumberView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    pressAt_ = event->position();
    // A drag of no distance counts as one drag event: a click snaps the value.
    dragEvent(event);
}

void NumberView::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_)
        dragEvent(event);
}

void NumberView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the release of a left press that began here ends the drag; other buttons leave it
    // running.
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    drag_.end();
}

// The translation is the whole distance from the press point, not the step since the last event:
// pressing at y 9 and moving to 4 and then 2 gives -5 and then -7. An empty result from drag_
// leaves the model untouched.
void NumberView::dragEvent(QMouseEvent* event)
{
    QPointF translation = event->position() - pressAt_;
    bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (auto next = drag_.change(value(), translation.x(), translation.y(), shift))
        model_->setNumber(side_, *next);
}

SpacingPopup::SpacingPopup(std::shared_ptr<SpacingModel> model, Side side, QWidget* parent)
    : SpacingField(parent)
    , model_(std::move(model))
    , side_(side)
    , popup_(new ZelvoNSPopup(this))
{
    // Only the user's choice arrives here; setSelection() in refresh() does not call back, so a
    // refresh does not write to the model.
    popup_->selectionChanged = [this](const std::string& value) { model_->setSelection(side_, value); };
}

void SpacingPopup::refresh(const std::vector<PopupValue>& items)
{
    // The rows are rebuilt only when the items differ, as each refresh of the view passes through
    // here.
    if (items != popup_->items())
        popup_->setItems(items);
    popup_->setSelection(model_->selection(side_));
    popup_->setLinked(linked());
    // This must follow setLinked(), which snaps the progress to 0 or 1. If linking has reached
    // 0.3, the popup is set to 1 and then back to 0.3, so the running animation shows no jump.
    popup_->setLinkProgress(linkProgress());
}

// The popup covers this field and paints its own title and arrow, so each animation step has to be
// handed on to it as well as repainting the fill.
void SpacingPopup::linkProgressChanged()
{
    popup_->setLinkProgress(linkProgress());
    update();
}

void SpacingPopup::resizeEvent(QResizeEvent*)
{
    popup_->setGeometry(rect());
}

SpacingView::SpacingView(std::shared_ptr<SpacingModel> model, QUndoStack* undoStack, QWidget* parent, QSizeF linkViewSize, QSizeF settingSize)
    : QWidget(parent)
    , model_(std::move(model))
    , linkViewSize_(linkViewSize)
    , settingSize_(settingSize)
{
    // The arrays are indexed by the Side value. Number and popup of a side are both created now,
    // and refresh() later decides which one is shown.
    for (auto side : { Side::left, Side::right, Side::top, Side::bottom }) {
        numbers_[std::size_t(side)] = new NumberView(model_, side, undoStack, this);
        popups_[std::size_t(side)] = new SpacingPopup(model_, side, this);
    }
    for (auto& line : linkLines_)
        line = new Transition(*this, TNTailwind::ControlAnimation::linkToggle, [this] { update(); });
    willChange_ = model_->objectWillChange.sink([this] { scheduleRefresh(); });
    refresh();
}

SpacingView::~SpacingView() = default;

// Subscribes again only when the model holds another theme. The new subscription takes the place
// of the one to the former theme, and a null theme leaves an empty one.
void SpacingView::follow()
{
    auto theme = model_->theme.value();
    if (theme == followedTheme_)
        return;
    followedTheme_ = theme;
    spacingsChanged_ = theme ? theme->spacingsChanged.sink([this](const auto&) { scheduleRefresh(); }) : Platform::AnyCancellable();
}

void SpacingView::scheduleRefresh()
{
    // A will-change arrives before the value is stored: refresh once, on the next turn, from the stored state.
    if (refreshPending_)
        return;
    refreshPending_ = true;
    // Several changes in one turn share this queued call. With `this` as context, Qt drops it if
    // the view is destroyed first.
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void SpacingView::refresh()
{
    // Reset before any work, so a change that arrives during the refresh can queue another one.
    refreshPending_ = false;
    follow();
    bool custom = model_->useCustomSpacing.value();
    // Popup items are fetched only while popups are shown; refills_ counts those fetches.
    auto items = custom ? std::vector<PopupValue> {} : model_->popupItems();
    if (!custom)
        ++refills_;
    // The flag serves one refresh and is cleared by reading it. A refresh for any other reason
    // jumps to the end state, which also cuts short a link animation still running.
    auto change = std::exchange(animateLinks_, false) ? SpacingField::Change::animated : SpacingField::Change::atOnce;
    for (auto axis : { LinkAxis::horizontal, LinkAxis::vertical }) {
        double linked = (axis == LinkAxis::horizontal ? model_->linkHorizontal.value() : model_->linkVertical.value()) ? 1 : 0;
        auto* line = linkLines_[std::size_t(axis)];
        if (change == SpacingField::Change::animated)
            line->animateTo(linked);
        else
            line->jumpTo(linked);
    }
    for (auto side : { Side::left, Side::right, Side::top, Side::bottom }) {
        bool linked = Rules::isLinked(*model_, side);
        auto* number = numbers_[std::size_t(side)];
        auto* popup = popups_[std::size_t(side)];
        number->setLinked(linked, change);
        number->setVisible(custom);
        number->update();
        // The link state has to be set before popup->refresh(), which copies the field's flag and
        // progress into the combo box.
        popup->setLinked(linked, change);
        popup->setVisible(!custom);
        if (!custom)
            popup->refresh(items);
    }
    place();
    update();
}

// The fixed part is 70 + 2 * (16 + 12) = 126 across and 18 + 4 = 22 down. With a link view of 60
// by 40 and a setting size of 20 by 10, the hint is 206 by 72.
QSize SpacingView::sizeHint() const
{
    double width = linkViewSize_.width() + settingSize_.width() + controlWidth + 2 * (glyphSize + 12);
    double height = linkViewSize_.height() + settingSize_.height() + controlHeight + 4;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QRectF SpacingView::linkBox() const
{
    QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - linkViewSize_.width() / 2, centre.y() - linkViewSize_.height() / 2, linkViewSize_.width(), linkViewSize_.height());
}

// Both painting and the click test use this rectangle, so they stay in step. In a width of 200 it
// spans x 172 to 188.
QRectF SpacingView::glyphRect() const
{
    return QRectF(width() - 12 - glyphSize, 8, glyphSize, glyphSize);
}

QPointF SpacingView::controlCentre(Side side) const
{
    auto offset = Rules::sideOffset(side, { linkViewSize_.width(), linkViewSize_.height() }, { settingSize_.width(), settingSize_.height() });
    return QRectF(rect()).center() + QPointF(offset.x, offset.y);
}

// Both controls of a side get the same frame, so switching between them moves nothing. Positions
// are rounded to whole pixels: a centre at x 100.5 gives a left edge of 65.5, rounded to 66.
void SpacingView::place()
{
    for (auto side : { Side::left, Side::right, Side::top, Side::bottom }) {
        QPointF centre = controlCentre(side);
        QRect frame(int(std::lround(centre.x() - controlWidth / 2)), int(std::lround(centre.y() - controlHeight / 2)), int(controlWidth), int(controlHeight));
        numbers_[std::size_t(side)]->setGeometry(frame);
        popups_[std::size_t(side)]->setGeometry(frame);
    }
}

QColor SpacingView::glyphColor() const
{
    return model_->useCustomSpacing.value() ? TNZelvoExtensionsUI::secondaryLabelColor(palette()) : TNZelvoExtensionsUI::accentColor(palette());
}

QColor SpacingView::linkLineColor(bool linked) const
{
    return linked ? TNZelvoExtensionsUI::accentColor(palette()) : TNZelvoExtensionsUI::secondaryLabelColor(palette());
}

// Uses the axis's own transition, so the horizontal and vertical lines can be at different stages.
QColor SpacingView::linkLineColor(LinkAxis axis) const
{
    return mixed(linkLineColor(false), linkLineColor(true), linkLines_[std::size_t(axis)]->value());
}

void SpacingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box = linkBox();
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 4, 4);
    painter.fillPath(boxPath.translated(0, 1), QColor(0, 0, 0, 84));
    painter.fillPath(boxPath, qColor(Rules::linkBoxFill(appearanceOf(*this))));

    Platform::Rect rule { { box.x(), box.y() }, { box.width(), box.height() } };
    // Each axis is drawn with its own pen because the link colours may differ; the segments come
    // from the same box that the click test uses.
    for (bool horizontal : { true, false }) {
        QPen pen(linkLineColor(horizontal ? LinkAxis::horizontal : LinkAxis::vertical), 1);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setDashPattern({ 5, 5 });
        painter.setPen(pen);
        for (const auto& segment : Rules::linkSegments(rule, horizontal))
            painter.drawLine(QPointF(segment[0].x, segment[0].y), QPointF(segment[1].x, segment[1].y));
    }

    QPixmap glyph = symbolPixmap("theatermask.and.paintbrush.fill", int(glyphSize), glyphColor(), devicePixelRatioF());
    if (!glyph.isNull())
        painter.drawPixmap(glyphRect().topLeft(), glyph);
}

void SpacingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    QPointF at = event->position();
    // The glyph is tested before the link box, so it wins where the two overlap in a small view.
    if (glyphRect().contains(at)) {
        model_->useCustomSpacing = !model_->useCustomSpacing.value();
        return;
    }
    QRectF box = linkBox();
    // A point for which the rules name no side does nothing.
    if (auto side = Rules::linkTriangle({ { box.x(), box.y() }, { box.width(), box.height() } }, { at.x(), at.y() })) {
        // The refresh this toggle schedules changes the link colours over.
        animateLinks_ = true;
        model_->toggleLink(*side);
    }
}

void SpacingView::resizeEvent(QResizeEvent*)
{
    place();
}

// Colours come from the palette, so a palette change refreshes the children and repaints at once
// instead of waiting for a model change.
void SpacingView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

}
