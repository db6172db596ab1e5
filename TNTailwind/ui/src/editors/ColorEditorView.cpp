/*
 * Builds a scrolling editor for two groups of colour strips, one row per strip, shown as an
 * editing row or a compact chooser depending on the model's style. Changes in a strip, the model
 * or the palette don't redraw at once: they set a pending flag and queue one refresh or rebuild
 * for the next turn of the event loop. A rebuild matches existing rows to strips by object,
 * creates what is new and deletes what is left over. Clicks and picks go the other way, into the
 * strip, the model or the palette, and come back as such a queued update. When the change came
 * from a row's own buttons, removed rows fade out, new ones fade in and the others slide from
 * their old places.
 */
#include "TNTailwindUI/ColorEditorView.h"

#include "../controls/Transition.h"

#include "TNTailwindUI/EditorKit.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/ControlAnimation.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/Switch.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <set>
#include <utility>

namespace TNTailwindUI {

using TNTailwind::ColorEditorModel;
using TNTailwind::ColorEditorStyle;
using TNTailwind::ColorStrip;
using TNTailwind::ColorStripGroup;
using TNTailwind::ColorStripRow;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensionsUI::toPlatformColor;
using TNZelvoExtensionsUI::toQColor;

namespace {

// All texts are looked up under the one context "ColorEditor", whichever class here shows them.
QString localized(const char* text) { return QCoreApplication::translate("ColorEditor", text); }

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// The callout text style: the widget font, slightly smaller.
QFont calloutFont(const QFont& base)
{
    QFont font = base;
    // A 13 pt base gives 11.96 pt. The base has to be sized in points, as pointSizeF() is -1 for a
    // font sized in pixels.
    font.setPointSizeF(base.pointSizeF() * 0.92);
    return font;
}

QFont caption2Font(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.7);
    return font;
}

// Runs `refresh` at the next turn of the event loop; many calls in one turn give one run.
void schedule(QObject& owner, bool& pending, std::function<void()> refresh)
{
    // The flag is not cleared here: `refresh` has to reset it as its first step, or every later
    // call returns at this line and the owner stops updating.
    if (pending)
        return;
    pending = true;
    // `owner` is the context object, so Qt drops the queued call if the owner is destroyed first.
    // That is what makes the reference to `pending` valid, and why the flag has to be a member of
    // the owner. Running a turn later also lets the code that raised the change finish, so the
    // refresh reads settled values.
    QMetaObject::invokeMethod(&owner, [&pending, refresh = std::move(refresh)] {
        // If a direct refresh has already cleared the flag in the meantime, the queued one has
        // nothing left to do.
        if (pending)
            refresh();
    }, Qt::QueuedConnection);
}

// Draws `widget` at `opacity`; at rest (1) it carries no effect, which would render it off screen first.
void setOpacity(QWidget& widget, double opacity)
{
    if (opacity >= 1) {
        // Setting a null effect also deletes the old one, since a widget owns its graphics effect.
        if (widget.graphicsEffect())
            widget.setGraphicsEffect(nullptr);
        return;
    }
    // The effect is reused from one animation step to the next; only the first step below 1
    // creates it.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(&widget);
        widget.setGraphicsEffect(effect);
    }
    effect->setOpacity(std::max(opacity, 0.0));
}

// The picture of a removed row, fading out where the row stood; it deletes itself at the end.
class FadingPicture final : public QWidget {
public:
    FadingPicture(QPixmap picture, const QRect& geometry, QWidget* parent)
        : QWidget(parent)
        , picture_(std::move(picture))
        , fade_(new Transition(*this, TNTailwind::ControlAnimation::paletteRow, [this] { faded(); }, 1))
    {
        setObjectName(QStringLiteral("removedRow"));
        // Rows sliding into the freed place can be clicked through the picture.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(geometry);
        setProperty("opacity", 1.0);
        show();
        // The picture is in no layout and overlaps the rows that close the gap, so it has to lie
        // on top of them.
        raise();
        fade_->animateTo(0);
    }
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(fade_->value());
        painter.drawPixmap(0, 0, picture_);
    }

private:
    void faded()
    {
        setProperty("opacity", fade_->value());
        update();
        // Deletion is deferred because this runs as the callback of `fade_`, which the widget
        // would otherwise destroy in the middle of its own call.
        if (fade_->value() <= 0)
            deleteLater();
    }

    QPixmap picture_;
    Transition* fade_;
};

}

// MARK: - Symbol button

HoverSymbolButton::HoverSymbolButton(QString symbol, QColor hoverColor, int points, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , hoverColor_(hoverColor)
    , points_(points)
{
    setCursor(Qt::PointingHandCursor);
    // Without focus, a click on the button leaves the keyboard with whatever field is being
    // edited.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(symbol_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HoverSymbolButton::sizeHint() const { return { points_ + 2, points_ + 2 }; }

void HoverSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = hovered_ ? hoverColor_ : TNZelvoExtensionsUI::secondaryLabelColor(palette());
    const QPixmap picture = symbolPixmap(symbol_.toStdString(), points_, color, devicePixelRatioF());
    // The picture is measured in device pixels, while painting uses logical ones: 26 pixels at a
    // ratio of 2 take 13, and centring needs that smaller figure.
    const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), picture);
}

void HoverSymbolButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverSymbolButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// MARK: - Title

ColorStripTitle::ColorStripTitle(std::shared_ptr<ColorStrip> strip, std::shared_ptr<ColorEditorModel> model, bool canEdit, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(strip), std::move(model), canEdit)
    , label_(new QLabel(this))
    , field_(new QLineEdit(this))
    , icon_(new SymbolView(12, this))
    , pencil_(new Transition(*this, TNTailwind::ControlAnimation::titleHover, [this] { showIcon(); }))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(calloutFont(font()));
    field_->setFont(calloutFont(font()));
    field_->setFrame(false);
    field_->setAccessibleName(localized("Name"));
    // Escape is caught through the filter, because QLineEdit has no signal for it.
    field_->installEventFilter(this);
    field_->hide();
    row->addWidget(label_, 1);
    row->addWidget(field_, 1);
    row->addWidget(icon_);
    setAttribute(Qt::WA_Hover);

    // textEdited fires for typing only, not for setText, so the text written by refresh() does not
    // come back here as an edit.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { title_.edit(text.toStdString()); });
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        title_.submit();
        refresh();
    });
    refresh();
}

void ColorStripTitle::setCanEdit(bool canEdit)
{
    title_.setCanEdit(canEdit);
    refresh();
}

// Brings label, field, focus, cursor and pencil in line with the title model. Each handler that
// changes the model calls it afterwards, as does the owning row when the strip or the model
// changes.
void ColorStripTitle::refresh()
{
    const QString name = fromStd(title_.strip()->name.value());
    const bool renaming = title_.isRenaming();
    label_->setText(name);
    label_->setVisible(!renaming);
    field_->setVisible(renaming);
    // The field keeps its text, and so its caret, while the user types into it.
    if (field_->text() != name && !(renaming && field_->hasFocus()))
        field_->setText(name);
    // Focus moves only when renaming starts or ends. Since refresh() runs for many other reasons,
    // comparing with the previous state keeps it from pulling focus back to the field each time.
    if (renaming && !wasRenaming_)
        field_->setFocus(Qt::OtherFocusReason);
    else if (!renaming && wasRenaming_)
        field_->clearFocus();
    wasRenaming_ = renaming;
    setCursor(title_.canEdit() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Only hovering fades the pencil; Return, Escape and a lost edit right take it away at once.
    const double pencil = title_.showsEdit() ? 1 : 0;
    // During a hover fade the target already equals the wanted value, so the fade goes on; a jump
    // happens only when something other than hover() changed the state.
    if (pencil_->target() != pencil)
        pencil_->jumpTo(pencil);
    showIcon();
}

double ColorStripTitle::pencilOpacity() const { return pencil_->value(); }

void ColorStripTitle::showIcon()
{
    // The checkmark wins over the pencil and shows at full opacity, even while a pencil fade is
    // still under way.
    if (title_.icon() == TNTailwind::ColorStripTitleModel::Icon::checkmark) {
        icon_->setSymbolName("checkmark.circle");
        setOpacity(*icon_, 1);
    } else if (pencil_->value() > 0) {
        // Also while it fades out after the pointer left.
        icon_->setSymbolName("pencil.circle");
        setOpacity(*icon_, pencil_->value());
    } else {
        icon_->setSymbolName({});
        setOpacity(*icon_, 1);
    }
}

void ColorStripTitle::hover(bool inside)
{
    title_.hover(inside);
    const double pencil = title_.showsEdit() ? 1 : 0;
    // The animation has to start before refresh() is called: refresh() would otherwise see the old
    // target and jump to the new one, and no fade would be seen. A hidden title has nobody to fade
    // for and goes straight to its end state.
    if (isVisible())
        pencil_->animateTo(pencil);
    else
        pencil_->jumpTo(pencil);
    refresh();
}

void ColorStripTitle::mousePressEvent(QMouseEvent* event)
{
    // Passing other buttons to the base class leaves the event ignored, so it travels on to the
    // parent widget.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    title_.click();
    refresh();
}

void ColorStripTitle::enterEvent(QEnterEvent* event)
{
    hover(true);
    QWidget::enterEvent(event);
}

void ColorStripTitle::leaveEvent(QEvent* event)
{
    hover(false);
    QWidget::leaveEvent(event);
}

bool ColorStripTitle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        title_.cancel();
        refresh();
        // Consuming the key keeps it from travelling on to parents, where Escape could, for
        // instance, close a dialog.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// MARK: - Controls

ColorStripControls::ColorStripControls(std::shared_ptr<ColorStrip> strip, std::function<void()> duplicate, std::function<void()> remove,
    bool canEdit, QWidget* parent)
    : QWidget(parent)
    , strip_(std::move(strip))
    , canEdit_(canEdit)
    , hasRemove_(bool(remove))
    , duplicate_(new HoverSymbolButton("plus.square.on.square", QColor(52, 199, 89), 11, this))
    , remove_(new HoverSymbolButton("trash", QColor(255, 59, 48), 11, this))
    , customBox_(new QWidget(this))
    , switch_(new TNZelvoExtensionsUI::Switch(customBox_))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(duplicate_);
    row->addWidget(remove_);
    row->addStretch(1);
    auto* custom = new QHBoxLayout(customBox_);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(2);
    auto* label = new QLabel(localized("Custom"), customBox_);
    QFont small = font();
    // Scales by 9/13, so a 13 pt widget font gives a 9 pt caption.
    small.setPointSizeF(small.pointSizeF() * 9 / 13);
    label->setFont(small);
    label->setForegroundRole(QPalette::PlaceholderText);
    custom->addWidget(label);
    switch_->setFixedSize(24, 14);
    switch_->setAccessibleName(localized("Custom"));
    custom->addWidget(switch_);
    row->addWidget(customBox_);

    // A row without a duplicate callback never shows the button; unlike the remove button, its
    // visibility does not depend on the edit right.
    duplicate_->setVisible(bool(duplicate));
    if (duplicate)
        connect(duplicate_, &QAbstractButton::clicked, this, [duplicate] { duplicate(); });
    if (remove)
        connect(remove_, &QAbstractButton::clicked, this, [remove] { remove(); });
    // clicked reports the user's action only. The setChecked call in refresh() does not emit it,
    // so showing the strip's value does not write it back.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { strip_->useCustomSwatches = on; });
    refresh();
}

void ColorStripControls::setCanEdit(bool canEdit)
{
    canEdit_ = canEdit;
    refresh();
}

void ColorStripControls::refresh()
{
    // Both conditions are needed: the right can come and go with setCanEdit, while the presence of
    // a callback is fixed at construction.
    remove_->setVisible(canEdit_ && hasRemove_);
    customBox_->setVisible(canEdit_);
    const bool on = strip_->useCustomSwatches.value();
    if (switch_->isChecked() != on) {
        // setChecked emits toggled, which the blocker silences, so a state taken from the strip is
        // not announced as a change.
        QSignalBlocker blocker(switch_);
        switch_->setChecked(on);
    }
}

// MARK: - Pickers

ColorPickerWell::ColorPickerWell(std::shared_ptr<ColorStrip> strip, QWidget* parent)
    : ColorWell(parent)
    , strip_(strip)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(localized("Color"));
    // The strip is held weakly: a pick that arrives after the strip is gone is dropped. The slot
    // is read at the moment of the pick, so a well given another slot by setSlot writes to that
    // one.
    colorChanging = [this](const QColor& color) {
        if (auto strip = strip_.lock())
            TNTailwind::writePickedColor(*strip, slot_, toPlatformColor(color));
    };
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Remembers the colour at each click, so Cancel returns to the state before this opening
        // and not to that of an earlier one.
        opening_ = color();
        // The dialog is shared and outlives the click, so it is connected once per well;
        // connecting at each click would run the handler several times for one Cancel.
        if (!rejected_)
            rejected_ = connect(&TNZelvoExtensionsUI::ColorPanel::dialog(), &QDialog::rejected, this, [this] {
                // Cancel: the colour the panel opened with goes back, written as any pick is.
                if (!isActive() || color() == opening_)
                    return;
                // While the dialog is open, picks have already been written to the strip.
                // Restoring therefore takes two steps: the well shows the old colour, and the
                // strip gets it written back.
                setColor(opening_);
                if (colorChanging)
                    colorChanging(opening_);
            });
    });
}

void ColorPickerWell::setSlot(const TNTailwind::ColorPickerSlot& slot)
{
    // The slot is stored before the colour is looked up, because both the lookup and later picks
    // go by `slot_`.
    slot_ = slot;
    if (auto strip = strip_.lock()) {
        const QColor shown = toQColor(TNTailwind::pickerColor(*strip, slot_));
        if (shown != color())
            setColor(shown);
    }
    setAccessibleName(slot.base ? localized("Color") : localized("Color %1").arg(fromStd(slot.shade.title())));
}

// MARK: - Swatches

ColorSwatchRow::ColorSwatchRow(std::shared_ptr<ColorStrip> strip, std::shared_ptr<ColorEditorModel> model, QWidget* parent)
    : QWidget(parent)
    , strip_(std::move(strip))
    , model_(std::move(model))
    , hoverIn_(new Transition(*this, TNTailwind::ControlAnimation::chooserHover, [this] { update(); }))
    , hoverOut_(new Transition(*this, TNTailwind::ControlAnimation::chooserHover, [this] { update(); }))
{
    // Without tracking, Qt sends move events only while a button is held, and pointerAt would miss
    // the pointer going from cell to cell.
    setMouseTracking(true);
    setFixedHeight(TNTailwind::colorSwatchRowHeight(model_->style.value()));
    // Eleven cells share the width, so none gets narrower than 10 pixels.
    setMinimumWidth(110);
}

void ColorSwatchRow::setEditable(bool editable)
{
    editable_ = editable;
    refresh();
}

void ColorSwatchRow::refresh()
{
    // A chooser row counts as clickable through its `clicked` callback although it is not
    // editable.
    setCursor(editable_ || clicked ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFixedHeight(TNTailwind::colorSwatchRowHeight(model_->style.value()));
    placePickers();
    update();
}

// Keeps exactly one well per slot: surplus wells are deleted from the back, missing ones are
// added, and the rest are given their new slot and place. A row that is not editable asks for no
// slots and so loses all its wells. Slot positions depend on the width, which is why resizeEvent
// calls this too.
void ColorSwatchRow::placePickers()
{
    const auto placed = editable_ ? TNTailwind::colorPickerSlots(*strip_, width()) : std::vector<TNTailwind::ColorPickerSlot>();
    while (pickers_.size() > placed.size()) {
        delete pickers_.back();
        pickers_.pop_back();
    }
    while (pickers_.size() < placed.size()) {
        auto* well = new ColorPickerWell(strip_, this);
        well->resize(well->sizeHint());
        well->show();
        pickers_.push_back(well);
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        auto* well = pickers_[i];
        well->setSlot(placed[i]);
        // Slots give centres, move() takes the top left corner: a 20 pixel wide well centred at 55
        // goes to x = 45.
        well->move(int(std::lround(placed[i].centreX - well->width() / 2.0)), int(std::lround(placed[i].centreY - well->height() / 2.0)));
    }
}

// Takes over the model's hover for this strip and starts the cross-fade between the old and the
// new cell. Two transitions are used because both cells are partly visible at the same time.
void ColorSwatchRow::followHover(bool animated)
{
    std::optional<Brightness> hovered;
    if (model_->isHovered(*strip_))
        hovered = model_->hoveredBrightness.value();
    // Refreshes come for many reasons; returning on an unchanged hover lets a running fade
    // continue instead of starting again.
    if (hovered == hovered_)
        return;
    if (animated) {
        // The cell left fades out from where its indicator stood, the new one fades in.
        left_ = hovered_;
        // Reads `hoverIn_` before it is reset two lines below. A cell left when its indicator had
        // reached 0.4 thus fades out from 0.4 and doesn't flash to full first.
        hoverOut_->jumpTo(hovered_ ? hoverIn_->value() : 0);
        hoverOut_->animateTo(0);
        hoverIn_->jumpTo(0);
        if (hovered)
            hoverIn_->animateTo(1);
    } else {
        left_ = std::nullopt;
        hoverOut_->jumpTo(0);
        hoverIn_->jumpTo(hovered ? 1 : 0);
    }
    hovered_ = hovered;
    update();
}

// Selection, the cell being entered and the cell being left can each light the same shade; the
// strongest wins. A selected shade stays at 1 while its hover fades out at 0.3.
double ColorSwatchRow::indicatorOpacity(Brightness shade) const
{
    double opacity = 0;
    if (model_->isSelected(*strip_) && model_->selectedBrightness.value() == shade)
        opacity = 1;
    if (hovered_ == shade)
        opacity = std::max(opacity, hoverIn_->value());
    if (left_ == shade)
        opacity = std::max(opacity, hoverOut_->value());
    return opacity;
}

QRectF ColorSwatchRow::cellRect(Brightness shade) const
{
    const double cell = width() / 11.0;
    // Drawing places a shade by swatchSlot, while shadeAt picks it by its index in allCases. The
    // two have to agree, or a click would hit another shade than the one under the pointer.
    return QRectF(TNTailwind::swatchSlot(shade) * cell, 0, cell, height());
}

std::optional<Brightness> ColorSwatchRow::shadeAt(QPointF point) const
{
    // Also rules out a zero width, by which the next step divides.
    if (!rect().contains(point.toPoint()) || width() <= 0)
        return std::nullopt;
    // In a row 220 pixels wide, x = 75 gives 75 * 11 / 220 = 3.75, so slot 3. The clamp keeps
    // rounding at the edges within the eleven entries.
    const int slot = std::clamp(int(point.x() * 11 / width()), 0, 10);
    return Brightness(Brightness::allCases[std::size_t(slot)]);
}

void ColorSwatchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    // The style decides what lies on a cell: the theme editor prints the hex value, the other
    // style draws the dot for selection and hover.
    const bool editorStyle = model_->style.value() == ColorEditorStyle::themeEditor;
    painter.setFont(caption2Font(font()));
    for (Brightness shade : Brightness::allCases) {
        const QRectF cell = cellRect(shade);
        const auto swatch = TNTailwind::shownSwatch(*strip_, shade);
        // Cells overlap by a fraction of a pixel so no seam shows between them.
        painter.fillRect(cell.adjusted(0, 0, 0.5, 0), toQColor(swatch.color));
        const QColor inverted = toQColor(strip_->invertedSwatchColor(shade));
        if (editorStyle) {
            painter.setPen(inverted);
            painter.drawText(cell.adjusted(0, 0, 0, -4), Qt::AlignHCenter | Qt::AlignBottom, fromStd(swatch.hex));
        } else if (double opacity = indicatorOpacity(shade); opacity > 0) {
            QColor fill = inverted;
            // The dot reaches at most 40 percent: an indicator halfway through its fade is drawn
            // with alpha 0.2.
            fill.setAlphaF(float(0.4 * opacity));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(cell.center(), 5, 5);
        }
    }
}

void ColorSwatchRow::mousePressEvent(QMouseEvent* event)
{
    auto shade = event->button() == Qt::LeftButton ? shadeAt(event->position()) : std::nullopt;
    if (!shade)
        return QWidget::mousePressEvent(event);
    // The chooser's callback takes precedence; a row that has one never gets as far as editing.
    if (clicked) {
        clicked(*shade);
        return;
    }
    if (editable_ && TNTailwind::shadeClicked(*strip_, *shade)) {
        // The wells are placed at once and not left to the queued refresh, because the focus below
        // goes to a well that may exist only after this call.
        placePickers();
        update();
        if (!pickers_.empty())
            pickers_.front()->setFocus(Qt::MouseFocusReason);
    }
}

// Reports a cell once, when the pointer comes into it, and not for each move inside it.
void ColorSwatchRow::pointerAt(QPointF point)
{
    auto shade = shadeAt(point);
    if (shade && shade != inside_ && entered)
        entered(*shade);
    inside_ = shade;
}

void ColorSwatchRow::mouseMoveEvent(QMouseEvent* event)
{
    pointerAt(event->position());
    QWidget::mouseMoveEvent(event);
}

void ColorSwatchRow::enterEvent(QEnterEvent* event)
{
    pointerAt(event->position());
    QWidget::enterEvent(event);
}

void ColorSwatchRow::leaveEvent(QEvent* event)
{
    // Forgetting the cell makes coming back to the same one count as entering again. The hover
    // held by the model is not changed here.
    inside_ = std::nullopt;
    QWidget::leaveEvent(event);
}

void ColorSwatchRow::resizeEvent(QResizeEvent* event)
{
    placePickers();
    QWidget::resizeEvent(event);
}

// MARK: - Editing row

ColorStripEditorView::ColorStripEditorView(std::shared_ptr<ColorStrip> strip, std::shared_ptr<ColorEditorModel> model, ColorStripRow flags,
    std::function<void()> duplicate, std::function<void()> remove, QWidget* parent)
    : QWidget(parent)
    , strip_(strip)
    , title_(new ColorStripTitle(strip, model, flags.canEdit, this))
    , controls_(new ColorStripControls(strip, std::move(duplicate), std::move(remove), flags.canRemove, this))
    , swatches_(new ColorSwatchRow(strip, model, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    auto* panel = new QWidget(this);
    // With margins of 10 on both sides, 110 pixels remain for title and buttons. The fixed width
    // makes the swatches of all rows start at the same x.
    panel->setFixedWidth(130);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 0, 10, 0);
    column->setSpacing(6);
    column->addWidget(title_);
    column->addWidget(controls_);
    row->addWidget(panel);
    row->addWidget(swatches_, 1);
    swatches_->setEditable(flags.canEdit);
}

void ColorStripEditorView::setFlags(ColorStripRow flags)
{
    title_->setCanEdit(flags.canEdit);
    // The remove button and the Custom switch follow canRemove, while title and swatches follow
    // canEdit.
    controls_->setCanEdit(flags.canRemove);
    swatches_->setEditable(flags.canEdit);
}

void ColorStripEditorView::refresh()
{
    title_->refresh();
    controls_->refresh();
    swatches_->refresh();
}

void ColorStripEditorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = TNZelvoExtensionsUI::isDark(palette());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsvF(0, 0, dark ? 0.24f : 0.98f));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

// MARK: - Chooser row

ColorStripChooserView::ColorStripChooserView(std::shared_ptr<ColorStrip> strip, std::shared_ptr<ColorEditorModel> model, QWidget* parent)
    : QWidget(parent)
    , strip_(strip)
    , model_(model)
    , swatches_(new ColorSwatchRow(strip, model, this))
    , title_(new QLabel(swatches_))
    , titleShown_(new Transition(*this, TNTailwind::ControlAnimation::chooserHover, [this] { showTitle(); }, model_->showsChooserTitle(*strip_) ? 1 : 0))
{
    auto* row = new QHBoxLayout(this);
    // Room for the ring just outside the shades.
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(swatches_);
    // These callbacks only tell the model. The row's own look changes when the model's notice
    // brings a refresh.
    swatches_->clicked = [this](Brightness) { model_->chooserClicked(*strip_); };
    swatches_->entered = [this](Brightness shade) { model_->chooserEntered(*strip_, shade); };
    title_->setTextFormat(Qt::PlainText);
    // The title lies over the swatches as their child, outside any layout; clicks and pointer
    // moves have to reach the cells beneath it.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->move(10, 0);
    // Only the pointer entering a cell changes the hover; the row fades only while it is on screen then.
    auto hoverChanging = [this] { hoverAnimated_ = hoverAnimated_ || isVisible(); };
    hoveredStrip_ = model_->hoveredColorStrip.publisher().sink([hoverChanging](const std::optional<std::string>&) { hoverChanging(); });
    hoveredShade_ = model_->hoveredBrightness.publisher().sink([hoverChanging](const std::optional<Brightness>&) { hoverChanging(); });
    // Takes over the current hover without a fade, so a new row starts in its final state.
    swatches_->followHover(false);
    refresh();
}

bool ColorStripChooserView::showsRing() const { return model_->isSelected(*strip_); }

double ColorStripChooserView::titleOpacity() const { return titleShown_->value(); }

void ColorStripChooserView::showTitle()
{
    title_->setVisible(titleShown_->value() > 0);
    // A title at opacity 0 is hidden altogether, so the effect is in use only during a fade.
    setOpacity(*title_, titleShown_->value());
}

// Updates title, hover indicator, swatches and ring from the model. Font, text and style sheet
// come first, since each of them affects the size the title is then centred by.
void ColorStripChooserView::refresh()
{
    const bool inspector = model_->style.value() == ColorEditorStyle::inspector;
    title_->setFont(inspector ? caption2Font(font()) : calloutFont(font()));
    title_->setText(fromStd(TNTailwind::capitalizedColorTitle(strip_->name.value())));
    QColor ground = palette().color(QPalette::Window);
    ground.setAlphaF(0.76f);
    // Style sheets are costly to apply: only when the ground changed (a new palette).
    const QString style = QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 5px 10px; }").arg(ground.name(QColor::HexArgb));
    if (title_->styleSheet() != style)
        title_->setStyleSheet(style);
    title_->adjustSize();
    // A title 24 high in a row 40 high is placed at y = 8.
    title_->move(10, (swatches_->height() - title_->height()) / 2);
    // The flag is used up by one refresh, so a later refresh for another reason does not animate
    // on its account.
    const bool animated = std::exchange(hoverAnimated_, false) && isVisible();
    const double shown = model_->showsChooserTitle(*strip_) ? 1 : 0;
    // Comparing targets, not values, leaves a fade already heading for the right end alone.
    if (titleShown_->target() != shown) {
        if (animated)
            titleShown_->animateTo(shown);
        else
            titleShown_->jumpTo(shown);
    }
    showTitle();
    swatches_->followHover(animated);
    swatches_->refresh();
    update();
}

void ColorStripChooserView::paintEvent(QPaintEvent*)
{
    if (!showsRing())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(TNZelvoExtensionsUI::accentColor(palette()), 2));
    painter.setBrush(Qt::NoBrush);
    // Swatches at x = 2 give a rectangle at x = 1, and the pen of width 2 covers 0 to 2 around it.
    // The ring thus fills the margin of 2 exactly; a wider pen would be cut off at the widget's
    // edge.
    painter.drawRoundedRect(QRectF(swatches_->geometry()).adjusted(-1, -1, 1, 1), 8, 8);
}

// MARK: - Strip row

ColorStripView::ColorStripView(std::shared_ptr<ColorStrip> strip, std::shared_ptr<ColorEditorModel> model, ColorStripRow flags,
    std::function<void()> duplicate, std::function<void()> remove, QWidget* parent)
    : QWidget(parent)
    , strip_(std::move(strip))
    , model_(std::move(model))
    , flags_(std::move(flags))
    , duplicate_(std::move(duplicate))
    , remove_(std::move(remove))
    , builtStyle_(model_->style.value())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
    stripWillChange_ = strip_->objectWillChange.sink([this] { scheduleRefresh(); });
    modelWillChange_ = model_->objectWillChange.sink([this] { scheduleRefresh(); });
}

ColorStripView::~ColorStripView()
{
    // Ends both subscriptions before the members go, as their callbacks hold a bare `this`.
    stripWillChange_.cancel();
    modelWillChange_.cancel();
}

// Creates the one child that fits the style, so exactly one of `editor_` and `chooser_` is set
// afterwards; refresh() and the layout call below count on that.
void ColorStripView::build()
{
    delete editor_;
    delete chooser_;
    editor_ = nullptr;
    chooser_ = nullptr;
    builtStyle_ = model_->style.value();
    if (builtStyle_ == ColorEditorStyle::inspector)
        chooser_ = new ColorStripChooserView(strip_, model_, this);
    else
        editor_ = new ColorStripEditorView(strip_, model_, flags_, duplicate_, remove_, this);
    layout()->addWidget(editor_ ? static_cast<QWidget*>(editor_) : chooser_);
}

void ColorStripView::setFlags(const ColorStripRow& flags)
{
    if (flags.canEdit == flags_.canEdit && flags.canRemove == flags_.canRemove)
        return;
    // Stored for a chooser as well, which has no use for the flags, so that a later switch to the
    // editor style builds with the current ones.
    flags_ = flags;
    if (editor_)
        editor_->setFlags(flags_);
}

void ColorStripView::fadeIn()
{
    // The transition is made at the first fade only; rows that never fade have none, and opacity()
    // then answers 1.
    if (!fade_)
        fade_ = new Transition(*this, TNTailwind::ControlAnimation::paletteRow, [this] { setOpacity(*this, fade_->value()); }, 1);
    fade_->jumpTo(0);
    fade_->animateTo(1);
}

double ColorStripView::opacity() const { return fade_ ? fade_->value() : 1; }

void ColorStripView::scheduleRefresh()
{
    schedule(*this, refreshPending_, [this] { refresh(); });
}

void ColorStripView::refresh()
{
    refreshPending_ = false;
    // A change of style replaces the child. The new one reads the current state while it is
    // constructed, so it needs no refresh on top. As this runs from the event loop, the child is
    // not deleted inside one of its own click handlers.
    if (model_->style.value() != builtStyle_)
        return build();
    if (editor_)
        editor_->refresh();
    else
        chooser_->refresh();
}

// MARK: - Palette

ColorEditorView::ColorEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<ColorEditorModel> model, ColorEditorStyle display,
    QWidget* parent)
    : QScrollArea(parent)
    , palette_(std::move(theme))
    , model_(std::move(model))
    , display_(display)
    , content_(new QWidget)
    , slide_(new Transition(*this, TNTailwind::ControlAnimation::paletteRow, [this] { placeSliding(); }))
{
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(content_);
    const int padding = TNTailwind::colorEditorPadding(display_);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(30);
    // The frame of both groups is built once and kept; later rebuilds touch only the rows, the add
    // item and the spacing.
    for (Group* group : { &custom_, &theme_ }) {
        const auto kind = group == &custom_ ? ColorStripGroup::Kind::custom : ColorStripGroup::Kind::theme;
        const auto rows = palette_.group(kind);
        group->box = new QWidget(content_);
        auto* stack = new QVBoxLayout(group->box);
        stack->setContentsMargins(0, 0, 0, 0);
        group->header = new SectionHeaderView(fromStd(rows.title), fromStd(rows.description),
            rows.addTitle ? std::optional<QString>(fromStd(*rows.addTitle)) : std::nullopt, {}, group->box);
        stack->addWidget(group->header);
        auto* rowsBox = new QWidget(group->box);
        group->rowsLayout = new QVBoxLayout(rowsBox);
        group->rowsLayout->setContentsMargins(0, 0, 0, 0);
        group->rowsLayout->setSpacing(4);
        stack->addWidget(rowsBox);
        column->addWidget(group->box);
    }
    column->addStretch(1);
    setWidget(content_);

    paletteWillChange_ = palette_.willChange.sink([this] { scheduleRebuild(); });
    // The group spacing depends on the style, so a new style needs a rebuild here besides the one
    // each row does for itself.
    styleChange_ = model_->style.publisher().sink([this](ColorEditorStyle) { scheduleRebuild(); });
    // Fills the groups right away. The view is not visible yet, so nothing is animated.
    rebuild();
}

ColorEditorView::~ColorEditorView()
{
    paletteWillChange_.cancel();
    styleChange_.cancel();
}

SectionHeaderView* ColorEditorView::header(ColorStripGroup::Kind kind) const
{
    return kind == ColorStripGroup::Kind::custom ? custom_.header : theme_.header;
}

std::vector<ColorStripView*> ColorEditorView::rows(ColorStripGroup::Kind kind) const
{
    return kind == ColorStripGroup::Kind::custom ? custom_.rows : theme_.rows;
}

void ColorEditorView::scheduleRebuild()
{
    schedule(*this, rebuildPending_, [this] { rebuild(); });
}

// Matches the rows to the palette in three steps: gather the present rows as spares, let each
// group take those it still needs, then delete what no strip claimed. Positions are measured
// before the first step and compared after the last.
void ColorEditorView::rebuild()
{
    rebuildPending_ = false;
    const bool animated = std::exchange(animateRows_, false) && isVisible();
    // Where everything stands now, mid-slide included; a slide still running ends here.
    const auto placed = animated ? positions() : std::vector<std::pair<QPointer<QWidget>, QPoint>>();
    endSlide();
    // The raw pointers are sound as keys because each row shares ownership of its strip, so no new
    // strip can get the same address while its old row exists. A multimap is needed since one
    // strip may have two rows.
    std::multimap<const ColorStrip*, ColorStripView*> spare;
    std::set<ColorStripView*> before;
    for (Group* group : { &custom_, &theme_ })
        for (auto* row : group->rows) {
            spare.emplace(row->strip().get(), row);
            before.insert(row);
        }
    // Rows are looked up by strip object; a strip listed twice gets a second row.
    auto groups = palette_.groups();
    // Both groups draw on the same spares, so a strip that moved from one group to the other keeps
    // its row. The spares may be deleted only after both calls.
    rebuildGroup(custom_, groups[0], spare);
    rebuildGroup(theme_, groups[1], spare);
    for (auto& [strip, row] : spare) {
        // The picture has to be taken before the row is deleted. It goes to the same parent at the
        // same place, so it appears exactly where the row was.
        if (animated && row->isVisible())
            new FadingPicture(row->grab(), row->geometry(), row->parentWidget());
        delete row;
    }
    if (!animated)
        return;
    for (Group* group : { &custom_, &theme_ })
        for (auto* row : group->rows)
            if (!before.contains(row)) {
                // A row added to a shown layout shows at the next turn; it must take its room now to be measured.
                row->show();
                row->fadeIn();
            }
    slideFrom(placed);
}

// QPointers are used because some of these rows are deleted before slideFrom reads the list; their
// entries are then null and are skipped.
std::vector<std::pair<QPointer<QWidget>, QPoint>> ColorEditorView::positions() const
{
    std::vector<std::pair<QPointer<QWidget>, QPoint>> result;
    for (const Group* group : { &custom_, &theme_ }) {
        result.emplace_back(group->box, group->box->pos());
        for (auto* row : group->rows)
            result.emplace_back(row, row->pos());
    }
    return result;
}

void ColorEditorView::slideFrom(const std::vector<std::pair<QPointer<QWidget>, QPoint>>& before)
{
    // The layouts place everything now rather than at the next turn, so the new places are known: inner layouts
    // first, then the scroll area sizes the content to them, which lays the content out again.
    for (Group* group : { &custom_, &theme_ }) {
        group->rowsLayout->activate();
        group->box->layout()->activate();
    }
    content_->layout()->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    // The requests the change queued would lay the rows out at home again under the slide.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const auto& [widget, was] : before)
        if (widget && widget->pos() != was) {
            // Home is the new place and offset the way back to the old one. A row that moved from
            // y = 100 to 60 has home 60 and offset 40: it is drawn at 100 with the slide at 1, at
            // 80 with 0.5 and at 60 with 0.
            sliding_.push_back({ widget, widget->pos(), was - widget->pos() });
            // A later layout pass (a row's text refreshed) puts the widget home: it then slides from there.
            widget->installEventFilter(this);
        }
    if (sliding_.empty())
        return;
    slide_->jumpTo(1);
    slide_->animateTo(0);
}

void ColorEditorView::placeSliding()
{
    const double rest = slide_->value();
    // Marks the moves as the slide's own. eventFilter would otherwise take each of them for a
    // layout pass and make the shifted place the new home.
    placing_ = true;
    for (const auto& entry : sliding_)
        if (entry.widget)
            entry.widget->move(entry.home + (QPointF(entry.offset) * rest).toPoint());
    placing_ = false;
    if (rest <= 0)
        endSlide();
}

void ColorEditorView::endSlide()
{
    slide_->jumpTo(0);
    for (const auto& entry : sliding_)
        if (entry.widget)
            entry.widget->removeEventFilter(this);
    sliding_.clear();
}

bool ColorEditorView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move && !placing_)
        for (auto& entry : sliding_)
            if (entry.widget == watched) {
                // If a layout puts the row of the example above at 70 when the slide is at 0.5,
                // home becomes 70 and the row is moved on to 90, so it doesn't jump.
                entry.home = entry.widget->pos();
                placing_ = true;
                entry.widget->move(entry.home + (QPointF(entry.offset) * slide_->value()).toPoint());
                placing_ = false;
                break;
            }
    return QScrollArea::eventFilter(watched, event);
}

// Runs a palette change whose rebuild is to be animated. The rebuild comes a turn later, so the
// wish is kept in `animateRows_` until then.
void ColorEditorView::animatedChange(const std::function<void()>& change)
{
    animateRows_ = true;
    change();
    // A refused change (a locked base strip) schedules nothing, and the next rebuild is not this one's.
    if (!rebuildPending_)
        animateRows_ = false;
}

void ColorEditorView::rebuildGroup(Group& group, const ColorStripGroup& rows, std::multimap<const ColorStrip*, ColorStripView*>& spare)
{
    const auto kind = rows.kind;
    // `kind` is captured by value, because `rows` belongs to the caller's local list and is gone
    // by the time of the click.
    if (rows.canAdd)
        group.header->setAddItem([this, kind] { palette_.add(kind); });
    else
        group.header->setAddItem({});
    group.box->layout()->setSpacing(TNTailwind::colorEditorGroupSpacing(model_->style.value()));

    std::vector<ColorStripView*> shown;
    std::set<ColorStripView*> made;
    shown.reserve(rows.rows.size());
    for (const auto& row : rows.rows) {
        ColorStripView* view = nullptr;
        if (auto found = spare.find(row.strip.get()); found != spare.end()) {
            view = found->second;
            // Taking the row out of the spares both saves it from deletion and lets a second
            // listing of the same strip find another row or get a new one.
            spare.erase(found);
            view->setFlags(row);
        } else {
            // The callbacks hold the strip weakly and so don't keep it alive. The lock gives a
            // strong reference for the call, so the strip passed to the palette stays valid even
            // while it is being removed.
            std::weak_ptr<ColorStrip> weak = row.strip;
            auto duplicate = [this, weak] {
                if (auto strip = weak.lock())
                    animatedChange([&] { palette_.duplicate(*strip); });
            };
            auto remove = [this, weak, kind] {
                if (auto strip = weak.lock())
                    animatedChange([&] { palette_.remove(kind, *strip); });
            };
            view = new ColorStripView(row.strip, model_, row, duplicate, remove, group.rowsLayout->parentWidget());
            made.insert(view);
        }
        shown.push_back(view);
    }
    // Moving widgets in a layout costs a relayout per row: when the rows kept are still in their order, only the
    // new ones are inserted (rows that went away leave the layout when they are deleted).
    std::set<ColorStripView*> shownSet(shown.begin(), shown.end());
    std::vector<ColorStripView*> keptBefore;
    for (auto* view : group.rows)
        if (shownSet.contains(view))
            keptBefore.push_back(view);
    std::vector<ColorStripView*> keptAfter;
    for (auto* view : shown)
        if (!made.contains(view))
            keptAfter.push_back(view);
    // With rows A and B and a copy C placed after A, both lists read A, B, and only C is inserted,
    // at index 1. If the order becomes B, A, the lists differ and the layout is filled anew. A row
    // taken from the other group also makes them differ, as it was not among this group's rows.
    if (keptBefore == keptAfter) {
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (made.contains(shown[i]))
                group.rowsLayout->insertWidget(int(i), shown[i]);
    } else {
        // All rows are taken out before the first is added, so the order of the calls alone
        // decides the final order.
        for (auto* view : shown)
            group.rowsLayout->removeWidget(view);
        for (auto* view : shown)
            group.rowsLayout->addWidget(view);
    }
    // Replaces the old list, so rows no longer shown are dropped from it before rebuild() deletes
    // them.
    group.rows = std::move(shown);
}

}
