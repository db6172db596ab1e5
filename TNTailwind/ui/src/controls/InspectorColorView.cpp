/*
 * Draws a strip of colour shades with a draggable thumb, a label and a chevron, and turns mouse
 * input into changes of a shared InspectorColorModel. Presses and moves become a click, a drag or
 * a request for the picker; the model's publishers bring the result back as repaints, enabled
 * state and movement of thumb and label. Painting and hit testing use the same rectangles and a
 * geometry built from the committed shade. One wrapper only holds the strip; the other also
 * answers the model's requests to show and close a pop-up with the colour chooser.
 */
#include "TNTailwindUI/InspectorColorView.h"

#include "Transition.h"

#include "TNTailwindUI/EditorKit.h"
#include "TNTailwindUI/ThemeColorChooserVC.h"

#include <TNTailwind/editors/ControlAnimation.h>

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace TNTailwindUI {

using TNTailwind::ColorStripGeometry;
using TNTailwind::InspectorColorModel;
using TNZelvoExtensions::Brightness;

namespace {

// Both constants enter into stripRect and chevronRect, which serve painting and hit testing alike,
// so a change here moves the two together.
constexpr double padding = 2;
constexpr double chevronWidth = 18;
// A drag starts once the pointer has moved this far from the press; anything less is a click.
constexpr double dragMinimumDistance = 0.1;

QString localized(const char* text) { return QCoreApplication::translate("InspectorColorView", text); }

// Channels are clamped to 0 to 1 before the conversion, so a red of 1.2 becomes 1.0.
QColor qColor(const Platform::Color& c)
{
    return QColor::fromRgbF(float(std::clamp(c.red, 0.0, 1.0)), float(std::clamp(c.green, 0.0, 1.0)), float(std::clamp(c.blue, 0.0, 1.0)),
        float(std::clamp(c.alpha, 0.0, 1.0)));
}

// A strip without a swatch for the shade gives transparent, so filling with it leaves the
// background showing.
QColor swatchColor(const TNTailwind::ColorStrip& strip, Brightness shade)
{
    if (auto swatch = TNTailwind::stripSwatch(strip, shade))
        return qColor(swatch->color);
    return Qt::transparent;
}

QColor controlBackground(const QPalette& palette)
{
    return TNZelvoExtensionsUI::isDark(palette) ? QColor::fromHsvF(0, 0, 0.32f) : QColor(Qt::white);
}

QFont labelFont(const QFont& base)
{
    QFont font = base;
    // Ten points against a thirteen-point system font.
    font.setPointSizeF(base.pointSizeF() * 10 / 13);
    font.setWeight(QFont::Medium);
    return font;
}

}

// Opens one undo macro that collects what the owner pushes until endUndoGroup. Without a stack, or
// with a group already open, nothing happens, so repeated calls do not nest.
void HostUndoGroup::beginUndoGroup()
{
    if (!stack_ || open_)
        return;
    stack_->beginMacro(localized("Change Color"));
    open_ = true;
}

// Closes the macro opened by beginUndoGroup; a call without an open group is ignored.
void HostUndoGroup::endUndoGroup()
{
    if (!stack_ || !open_)
        return;
    open_ = false;
    stack_->endMacro();
    // A drag in which the owner registered nothing must not leave an empty step behind.
    int index = stack_->index();
    // After endMacro the closed macro is the command just below the index.
    if (index > 0) {
        // The stack hands out its commands as const, but marking one obsolete needs write access.
        auto* macro = const_cast<QUndoCommand*>(stack_->command(index - 1));
        if (macro && macro->childCount() == 0) {
            // QUndoStack deletes an obsolete command when it is undone, so this undo() removes the
            // empty macro and reverts nothing.
            macro->setObsolete(true);
            stack_->undo();
        }
    }
}

// The drag works on the model and on undo_ by reference, so both have to be initialised before it.
// The two transitions repaint the strip at each step.
InspectorColorStripView::InspectorColorStripView(std::shared_ptr<InspectorColorModel> model, QUndoStack* undoStack, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , undo_(undoStack)
    , drag_(*model_, &undo_)
    , labelSide_(new Transition(*this, TNTailwind::ControlAnimation::labelSide, [this] { update(); }))
    , pickCells_(new Transition(*this, TNTailwind::ControlAnimation::pick, [this] { update(); }))
{
    // Moves are also delivered while no button is down; mouseMoveEvent drops those because no
    // press is stored.
    setMouseTracking(true);
    setMinimumHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Every field write announces itself before the value is stored; the paint that follows reads the stored one.
    willChange_ = model_->objectWillChange.sink([this] { update(); });
    // The enabled flag is taken from its delivery: the field still holds the old value while it is delivered.
    enabled_ = model_->enabled.publisher().sink([this](bool enabled) { setEnabled(enabled); });
    // The shown shade from the deliveries too, each with the other field's stored value.
    brightness_ = model_->brightness.publisher().sink([this](Brightness committed) {
        // A shade set from outside (the owner, an undo) puts the thumb there at once; only a click moves it.
        if (!picking_)
            pickCells_->jumpTo(0);
        // During a drag the shade being dragged decides the label's side, not the committed one.
        followLabelSide(model_->brightnessDragging.value().value_or(committed));
    });
    brightnessDragging_ = model_->brightnessDragging.publisher().sink(
        [this](const std::optional<Brightness>& dragging) { followLabelSide(dragging.value_or(model_->brightness.value())); });
}

// The drag refers to the model and to undo_, so an unfinished one is cancelled here, while both
// still exist.
InspectorColorStripView::~InspectorColorStripView()
{
    drag_.cancel();
}

// Disabled and read-only look different in paintEvent, but for the mouse they come to the same:
// neither takes input.
bool InspectorColorStripView::isInteractive() const
{
    return isEnabled() && !model_->readOnly.value();
}

double InspectorColorStripView::labelSideProgress() const
{
    return labelSide_->value();
}

bool InspectorColorStripView::isThumbMoving() const
{
    return pickCells_->isRunning();
}

// Moves the label to the end of the strip that suits the shade, 0 for leading and 1 for trailing.
// A visible label slides there; a hidden one jumps, so it does not slide across when it next
// appears.
void InspectorColorStripView::followLabelSide(Brightness displayed)
{
    double side = ColorStripGeometry::labelSide(displayed) == ColorStripGeometry::LabelSide::trailing ? 1 : 0;
    if (showsLabel())
        labelSide_->animateTo(side);
    else
        labelSide_->jumpTo(side);
}

// Distance of the thumb from the committed shade's cell, in pixels. The drag part is already in
// pixels; the click animation counts in cells, so it stays right if the strip is resized on the
// way.
double InspectorColorStripView::thumbOffset() const
{
    return dragOffset_ + pickCells_->value() * geometry().cellWidth();
}

// Commits a clicked shade at once and lets only the picture catch up: the thumb is set back to
// where it was and then runs to its new cell. If the old shade lies two cells to the left, the
// animation starts at -2 and ends at 0.
void InspectorColorStripView::pick(Brightness shade)
{
    // Shade and animation value are read before the model changes, as afterwards the starting
    // point would be lost.
    Brightness previous = model_->brightness.value();
    double cells = pickCells_->value();
    // The brightness subscription fires inside pickBrightness and would otherwise reset the
    // animation as it does for a shade set from outside.
    picking_ = true;
    model_->pickBrightness(shade);
    picking_ = false;
    auto g = geometry();
    // Without a laid-out strip there is no usable cell width to divide by, so the thumb goes
    // straight to its place.
    if (!g.isLaidOut()) {
        pickCells_->jumpTo(0);
        return;
    }
    // From where the thumb stands now (also part-way through an earlier move) to the new shade's cell.
    pickCells_->jumpTo(cells + g.offsetOfShade(previous) / g.cellWidth());
    pickCells_->animateTo(0);
}

// The area of the swatches. In a control of 200 by 24 it runs from x = 2 to 180; in read-only mode
// there is no chevron and it reaches 198.
QRectF InspectorColorStripView::stripRect() const
{
    QRectF inner = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    if (!model_->readOnly.value())
        inner.setRight(inner.right() - chevronWidth);
    // Below a width of 22 the padding and the chevron leave nothing, and the width is held at zero
    // instead of going negative.
    if (inner.width() < 0)
        inner.setWidth(0);
    return inner;
}

QRectF InspectorColorStripView::chevronRect() const
{
    QRectF inner = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    return QRectF(inner.right() - chevronWidth, inner.top(), chevronWidth, inner.height());
}

// Built anew at each call from the current size and the committed shade, so there is nothing to
// refresh after a resize or a model change. Its coordinates start at the strip's corner, not the
// widget's.
ColorStripGeometry InspectorColorStripView::geometry() const
{
    QRectF area = stripRect();
    return ColorStripGeometry(area.width(), area.height(), model_->brightness.value());
}

// The thumb in widget coordinates, or nothing when the strip is disabled, read-only, without a
// colour or not laid out. Callers have to allow for the empty case.
std::optional<QRectF> InspectorColorStripView::thumbRect() const
{
    auto g = geometry();
    if (!isEnabled() || model_->readOnly.value() || TNTailwind::isNoColorStrip(*model_->colorStrip.value()) || !g.isLaidOut())
        return std::nullopt;
    auto r = g.thumbRect(thumbOffset());
    QRectF area = stripRect();
    return QRectF(area.left() + r.origin.x, area.top() + r.origin.y, r.size.width, r.size.height);
}

// The label needs a hover or a drag, and beyond that the same conditions as the thumb.
bool InspectorColorStripView::showsLabel() const
{
    return (hovering_ || drag_.isDragging()) && isEnabled() && !model_->readOnly.value()
        && !TNTailwind::isNoColorStrip(*model_->colorStrip.value()) && geometry().isLaidOut();
}

std::optional<QRectF> InspectorColorStripView::labelRect() const
{
    if (!showsLabel())
        return std::nullopt;
    QFont font = labelFont(this->font());
    QFontMetricsF metrics(font);
    auto shade = model_->displayedBrightness();
    QSizeF size(metrics.horizontalAdvance(QString::fromStdString(shade.title())) + 12, metrics.height() + 4);
    QRectF area = stripRect();
    double y = area.center().y() - size.height() / 2;
    double leading = area.left() + 4;
    double trailing = area.right() - 4 - size.width();
    // Slides between the two ends in proportion to the animation. With a strip from 2 to 180 and a
    // label 40 wide the ends are 6 and 136, and half-way the label starts at 71.
    return QRectF(QPointF(leading + (trailing - leading) * labelSide_->value(), y), size);
}

// Paints from back to front: background, swatches, the text for no colour, thumb, label and
// chevron. The order matters, since the thumb and the label lie over the swatches.
void InspectorColorStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& strip = *model_->colorStrip.value();
    const bool dark = TNZelvoExtensionsUI::isDark(palette());

    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 2, 2);
    painter.fillPath(background, controlBackground(palette()));

    QRectF area = stripRect();
    // Read-only shows the committed shade as one plain area and stops here, so no thumb, label or
    // chevron is drawn.
    if (model_->readOnly.value()) {
        QPainterPath clip;
        clip.addRoundedRect(area, 2, 2);
        painter.fillPath(clip, swatchColor(strip, model_->brightness.value()));
        return;
    }

    // A disabled strip leaves out its swatches and keeps only the background, a possible "No
    // color" and the paler chevron.
    if (isEnabled() && area.width() > 0) {
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(area, 2, 2);
        painter.setClipPath(clip);
        double cell = area.width() / ColorStripGeometry::shadeCount;
        for (int i = 0; i < ColorStripGeometry::shadeCount; ++i) {
            QRectF swatch(area.left() + i * cell, area.top(), cell, area.height());
            // Overlap by a pixel so no seam shows between fractional cells.
            painter.fillRect(swatch.adjusted(0, 0, i + 1 < ColorStripGeometry::shadeCount ? 1 : 0, 0),
                swatchColor(strip, Brightness::brightnessFromInt(i)));
        }
        painter.restore();
    }

    // Drawn after the swatches so that the text stays readable, and also when the strip is
    // disabled.
    if (TNTailwind::isNoColorStrip(strip)) {
        painter.setFont(captionFont(font()));
        painter.setPen(TNZelvoExtensionsUI::secondaryLabelColor(palette()));
        painter.drawText(area, Qt::AlignCenter, localized("No color"));
    }

    if (auto thumb = thumbRect()) {
        auto g = geometry();
        // The shade under the thumb's centre, also while it moves to a clicked shade.
        auto shade = g.shade(g.thumbCentre(thumbOffset()));
        QPainterPath shadow;
        shadow.addRoundedRect(thumb->adjusted(-1, -1, 1, 1), 4, 4);
        painter.fillPath(shadow, QColor(0, 0, 0, 64));
        QPainterPath fill;
        fill.addRoundedRect(*thumb, 4, 4);
        painter.fillPath(fill, swatchColor(strip, shade));
        QPen outline(dark ? QColor::fromHsvF(0, 0, 0.6f) : QColor(Qt::white), 2);
        outline.setCapStyle(Qt::FlatCap);
        outline.setJoinStyle(Qt::MiterJoin);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(*thumb, 1, 1);
    }

    // Uses the displayed shade, so during a drag the text follows the thumb before anything is
    // committed.
    if (auto label = labelRect()) {
        QPainterPath pill;
        pill.addRoundedRect(*label, 3, 3);
        painter.fillPath(pill, dark ? QColor(0, 0, 0, int(0.7 * 255)) : QColor(255, 255, 255, int(0.85 * 255)));
        painter.setFont(labelFont(font()));
        painter.setPen(TNZelvoExtensionsUI::secondaryLabelColor(palette()));
        painter.drawText(*label, Qt::AlignCenter, QString::fromStdString(model_->displayedBrightness().title()));
    }

    // The chevron: the primary text colour when enabled, the tertiary one otherwise.
    QRectF chevron = chevronRect();
    QColor color = isEnabled() ? TNZelvoExtensionsUI::labelColor(palette()) : TNZelvoExtensionsUI::tertiaryLabelColor(palette());
    QPixmap picture = symbolPixmap("chevron.down", 8, color, devicePixelRatioF());
    if (!picture.isNull()) {
        QSizeF size = picture.deviceIndependentSize();
        painter.drawPixmap(QPointF(chevron.center().x() - size.width() / 2, chevron.center().y() - size.height() / 2), picture);
    }
}

void InspectorColorStripView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isInteractive())
        return;
    // Where the press began is settled here and kept until the release: a press on the chevron can
    // never turn into a drag.
    pressOnChevron_ = chevronRect().contains(event->position());
    pressAt_ = event->position();
}

void InspectorColorStripView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressAt_ || pressOnChevron_ || !isInteractive())
        return;
    // Without a colour there is no thumb to drag, but a click on a swatch still works through the
    // release.
    if (TNTailwind::isNoColorStrip(*model_->colorStrip.value()))
        return;
    double translation = event->position().x() - pressAt_->x();
    if (!drag_.isDragging() && std::abs(translation) < dragMinimumDistance)
        return;
    if (!drag_.isDragging()) {
        // The drag takes the thumb from its cell; a move to a clicked shade ends there.
        pickCells_->jumpTo(0);
    }
    // The translation is the whole distance from the press, not the step since the last move. The
    // drag turns it into the thumb's offset, which thumbOffset then adds.
    dragOffset_ = drag_.move(geometry(), translation);
    update();
}

// Decides what the press was: the chevron's toggle, the end of a drag or a click on a swatch,
// tested in this order.
void InspectorColorStripView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressAt_)
        return;
    auto pressAt = *pressAt_;
    // The press is cleared before anything is done with it, so no return below leaves one behind
    // for later moves to act on.
    pressAt_.reset();
    if (!isInteractive())
        return;
    if (pressOnChevron_) {
        // The pointer has to be on the chevron at both ends; sliding off before the release calls
        // the picker off.
        if (chevronRect().contains(event->position()))
            model_->toggleColorPicker();
        return;
    }
    if (drag_.isDragging()) {
        double translation = event->position().x() - pressAt.x();
        // The offset counts from the committed shade's cell; kept after the drag, it would leave
        // the thumb drawn beside its cell.
        dragOffset_ = 0;
        drag_.release(geometry(), translation);
        update();
        return;
    }
    // A click picks the swatch under the pointer (the no-colour strip's swatches too).
    QRectF area = stripRect();
    // swatchAt expects x from the strip's left edge: a click at 60 is looked up at 58. A release
    // outside the swatches picks nothing.
    if (area.contains(event->position()))
        if (auto shade = geometry().swatchAt(event->position().x() - area.left()))
            pick(*shade);
}

void InspectorColorStripView::setHovering(bool hovering)
{
    if (hovering_ == hovering)
        return;
    hovering_ = hovering;
    update();
}

void InspectorColorStripView::enterEvent(QEnterEvent* event)
{
    // A strip that takes no input never counts as hovered, so it shows no label or hand cursor.
    setHovering(isInteractive() && stripRect().contains(event->position()));
    if (stripRect().contains(event->position()) && isInteractive())
        setCursor(Qt::PointingHandCursor);
}

void InspectorColorStripView::leaveEvent(QEvent*)
{
    setHovering(false);
    unsetCursor();
}

void InspectorColorStripView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        // Disabling can come in the middle of a drag or an animation. The drag is cancelled, the
        // offset cleared and both animations brought to their end, so the strip is at rest when it
        // is enabled again.
        if (!isEnabled()) {
            setHovering(false);
            drag_.cancel();
            dragOffset_ = 0;
            pickCells_->jumpTo(0);
            labelSide_->jumpTo(labelSide_->target());
        }
        update();
    }
}

// Holds just the strip and sets none of the model's picker callbacks; what the chevron's toggle
// leads to is up to the model's owner.
InspectorColorView::InspectorColorView(std::shared_ptr<InspectorColorModel> model, QUndoStack* undoStack, QWidget* parent)
    : QWidget(parent)
    , strip_(new InspectorColorStripView(std::move(model), undoStack, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip_);
}

namespace {

// Reports the pop-up's shown state to the model.
class PopoverVisibility final : public QObject {
public:
    PopoverVisibility(QObject* parent, std::weak_ptr<InspectorColorModel> model)
        : QObject(parent)
        , model_(std::move(model))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A Qt pop-up also closes by itself on a click outside it, without closeColorPicker.
        // Watching its show and hide events keeps the model's flag right in that case too.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            if (auto model = model_.lock())
                model->popoverVisible = event->type() == QEvent::Show;
        // The event is only observed and goes on to the frame as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    // Weak, so that the pop-up does not keep the model alive.
    std::weak_ptr<InspectorColorModel> model_;
};

}

// The chooser is made at once but without a parent; it gets one when showColorPicker first builds
// the pop-up. Until then this view has to delete it itself.
InspectorColorViewWithChooser::InspectorColorViewWithChooser(std::shared_ptr<InspectorColorModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme,
    QUndoStack* undoStack, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , theme_(std::move(theme))
    , strip_(new InspectorColorStripView(model_, undoStack, this))
    , chooser_(new ThemeColorChooserVC)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip_);
    installCallbacks();
}

InspectorColorViewWithChooser::~InspectorColorViewWithChooser()
{
    // The model may outlive this view: its callbacks must not reach it any more.
    model_->showColorPicker = nullptr;
    model_->closeColorPicker = nullptr;
    // Once the pop-up exists the chooser is a child of its frame, and the frame a child of this
    // view, so Qt deletes both. Deleting it here as well would free it twice.
    if (!popover_)
        delete chooser_;
}

// The model has one place for each callback, so if two such views shared a model, the later one
// would take over from the earlier.
void InspectorColorViewWithChooser::installCallbacks()
{
    model_->showColorPicker = [this] { showColorPicker(); };
    model_->closeColorPicker = [this] { closeColorPicker(); };
}

// QRect::right() is one less than the true edge, hence the + 1. At a width of 200 the anchor
// starts at 168 and is 22 wide, which puts its centre at 178.
QRect InspectorColorViewWithChooser::popoverAnchor() const
{
    QRect frame = rect();
    return QRect(frame.right() + 1 - 32, frame.top(), 22, frame.height());
}

void InspectorColorViewWithChooser::showColorPicker()
{
    // The pop-up is built at the first request and used again afterwards; closing only hides it.
    if (!popover_) {
        auto* frame = new QFrame(this, Qt::Popup);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->addWidget(chooser_);
        frame->installEventFilter(new PopoverVisibility(frame, model_));
        popover_ = frame;
    }
    // The chooser is kept between openings, so the filter from the last search is cleared and the
    // items are loaded again from the theme.
    chooser_->setFilter(std::nullopt);
    chooser_->setTheme(theme_);
    chooser_->reloadItems();
    std::weak_ptr<InspectorColorModel> weakModel = model_;
    // Applies the choice first and closes the pop-up afterwards. The model is held weakly, so the
    // chooser does not prolong its life.
    chooser_->setChooseColor([this, weakModel](const std::shared_ptr<TNTailwind::ColorStrip>& strip) {
        if (auto model = weakModel.lock())
            model->chooseColorStrip(strip);
        closeColorPicker();
    });
    // The position below depends on the pop-up's width, so its size has to be settled first.
    popover_->adjustSize();
    QRect anchor = popoverAnchor();
    // Centres the pop-up under the anchor: with the centre at 178 and a pop-up 240 wide, its left
    // edge is at 58 in this view's coordinates.
    QPoint below = mapToGlobal(QPoint(anchor.center().x() - popover_->width() / 2, anchor.bottom() + 1));
    popover_->move(below);
    popover_->show();
    chooser_->focusSearch();
}

// May be called when the pop-up has never been opened; there is then nothing to hide.
void InspectorColorViewWithChooser::closeColorPicker()
{
    if (popover_)
        popover_->hide();
}

}
