/*
 * A row that edits a theme colour as a strip plus a brightness. The colour model sits between the
 * context model and the control: its hooks open and close the chooser pop-up and report brightness
 * edits, which are written to the context model. Changes from the theme or the context model come
 * back through observers held in `bindings_` and are copied into the colour model. Two flags keep
 * this loop in order: `updatingValue_` mutes the echo of the row's own write, and `dragging_`
 * remembers that a drag still needs its closing edit.
 */
#include "TNZelvoInspector/view/ThemeColorVC.h"

#include "Bindings.h"
#include "TNZelvoInspector/ThemeColorContextModel.h"
#include "TNZelvoInspector/view/InspectorLabel.h"
#include "TNZelvoInspector/view/RowEnvironment.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/InspectorColorModel.h>
#include <TNTailwindUI/InspectorColorView.h>
#include <TNTailwindUI/ThemeColorChooserVC.h>
#include <TNZelvoExtensionsUI/PublishedObserver.h>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace TNZelvoInspector {

using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::EditPhase;

// The chooser is the TNTailwindUI class, not the class of the same name in this namespace. It is
// created without a parent and becomes a child of the pop-up when added to that frame's layout.
ThemeColorVC::ThemeColorVC(QWidget* parent)
    : InspectorItemVC(parent)
    , colorModel_(std::make_shared<TNTailwind::InspectorColorModel>(TNTailwind::ColorStrip::none(), Brightness::fiveHunred))
    , colorBox_(new QWidget(this))
    , colorView_(new TNTailwindUI::InspectorColorView(colorModel_, nullptr, colorBox_))
    , popover_(new QFrame(this, Qt::Popup))
    , chooser_(new TNTailwindUI::ThemeColorChooserVC)
    , bindings_(std::make_unique<Bindings>())
{
    auto* box = new QHBoxLayout(colorBox_);
    box->setContentsMargins(0, 0, colorTrailingMargin, 0);
    box->addWidget(colorView_);
    layoutLabelAndContent(colorBox_, TrailingInset::off);

    static_cast<QFrame*>(popover_)->setFrameShape(QFrame::StyledPanel);
    auto* frame = new QVBoxLayout(popover_);
    frame->setContentsMargins(6, 6, 6, 6);
    frame->addWidget(chooser_);
    // The filter sees the pop-up's show, hide and mouse press events before the pop-up handles
    // them.
    popover_->installEventFilter(this);

    // The hooks hold the row weakly, because the colour model is shared and can be called after
    // the row has gone.
    QPointer<ThemeColorVC> self(this);
    colorModel_->closeColorPicker = [self] {
        if (self)
            self->closeColorChooser();
    };
    colorModel_->showColorPicker = [self] {
        if (self)
            self->showColorChooser();
    };
    colorModel_->valueChanged = [self](Brightness brightness, EditPhase phase) {
        if (self)
            self->brightnessDidChange(brightness, phase);
    };
    chooser_->setChooseColor([self](const std::shared_ptr<TNTailwind::ColorStrip>& strip) {
        if (self)
            self->colorStripDidChange(strip);
    });
}

ThemeColorVC::~ThemeColorVC()
{
    // The colour model may outlive the row in a pending publisher: its hooks must not reach a deleted row.
    colorModel_->closeColorPicker = nullptr;
    colorModel_->showColorPicker = nullptr;
    colorModel_->valueChanged = nullptr;
}

void ThemeColorVC::prepareForReuse()
{
    themeChangedSub_.cancel();
}

void ThemeColorVC::configure(const std::shared_ptr<ThemeColorContextModel>& newModel, RowEnvironment&)
{
    prepareForReuse();
    // Observers of the previous model go before `model` is replaced, so none of them can run
    // against the new one.
    bindings_->clear();
    dragging_ = false;
    model = newModel;

    if (auto strip = model->theme ? model->theme->colorStrip(model->stripId()) : nullptr)
        colorModel_->colorStrip = strip;
    colorModel_->brightness = model->brightness();

    if (model->theme) {
        // Delivered on this widget's thread, whichever thread the theme changes on.
        std::weak_ptr<ThemeColorContextModel> weak = model;
        bindings_->add(TNZelvoExtensionsUI::observe(*this, model->theme->colorStripsChanged.eraseToAnyPublisher(),
            [this, weak](const std::shared_ptr<TNTailwind::ZelvoTheme>&) {
                if (weak.lock() == model)
                    applyColorStrip();
            }));
    }
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->valueChangedPublisher.eraseToAnyPublisher(),
        [this](const std::optional<TNZelvoIL::ContextValue>&) { modelValueDidChange(); }));

    // A reused row may still carry an earlier search, so the filter is cleared before the list is
    // rebuilt for the new theme.
    chooser_->setFilter(std::nullopt);
    chooser_->setTheme(model->theme);
    chooser_->reloadItems();

    colorModel_->enabled = model->enabled();
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->enabledChanged.eraseToAnyPublisher(), [this](Platform::Void) {
        if (model)
            colorModel_->enabled = model->enabled();
    }));

    bindLabel(model->title(), model);
    // This row hands over no responsive handler, only the one for overrides.
    bindLabelHandlers(nullptr, model->overrideHandler);
    bindRowView(nullptr, model->overrideHandler);
    setPaddings(model->topPadding, model->bottomPadding);
}

// Writes a brightness edit to the context model. Say a drag reaches shade B and the model now
// holds B: the final committed edit on B changes nothing, yet it is written because it closes the
// drag. A plain click on B arrives with `dragging_` false and is dropped.
void ThemeColorVC::brightnessDidChange(Brightness brightness, EditPhase phase)
{
    if (!model)
        return;
    // A drag's steps are changing edits; its end closes them with one committed edit even on the shade it began
    // from. A click on the shade already stored writes nothing.
    const bool closesDrag = phase == EditPhase::committed && dragging_;
    dragging_ = phase == EditPhase::changing;
    if (brightness == model->brightness() && !closesDrag)
        return;
    // While this is set, modelValueDidChange ignores notifications, so the write in progress is
    // not copied back into the control.
    updatingValue_ = true;
    model->setBrightness(brightness, phase);
    updatingValue_ = false;
}

// Looks the strip up again by its stored id after the theme's strips have changed, since the theme
// may now hold a different object under that id.
void ThemeColorVC::applyColorStrip()
{
    if (!model || !model->theme)
        return;
    if (auto strip = model->theme->colorStrip(model->stripId()))
        colorModel_->colorStrip = strip;
}

// Copies an outside change into the control. Strip and brightness are compared first, so a value
// that is already shown is not published again.
void ThemeColorVC::modelValueDidChange()
{
    if (updatingValue_ || !model)
        return;
    const Brightness brightness = model->brightness();
    auto strip = model->theme ? model->theme->colorStrip(model->stripId()) : nullptr;
    // An id the theme does not know leaves the control's strip as it is.
    if (strip && (!colorModel_->colorStrip.value() || strip->id != colorModel_->colorStrip.value()->id))
        colorModel_->colorStrip = strip;
    if (colorModel_->brightness.value() != brightness)
        colorModel_->brightness = brightness;
}

// Ends a choice made in the pop-up: the id is stored, the control takes the strip, and the pop-up
// closes. A null strip changes nothing and leaves the pop-up open.
void ThemeColorVC::colorStripDidChange(const std::shared_ptr<TNTailwind::ColorStrip>& strip)
{
    if (!strip)
        return;
    if (model)
        model->setStripId(strip->id);
    colorModel_->colorStrip = strip;
    closeColorChooser();
}

// The 22 pixel wide area at the control's right end, under which the pop-up is centred.
// QRect::right() is one less than left plus width, hence the + 1. For a box at x 100, 200 wide,
// with a trailing margin of 8, right() is 299 and the anchor starts at 300 - 22 - 8 = 270.
QRect ThemeColorVC::popoverAnchor() const
{
    const QRect frame = colorBox_->geometry();
    return QRect(frame.right() + 1 - 22 - colorTrailingMargin, frame.top(), 22, frame.height());
}

void ThemeColorVC::showColorChooser()
{
    if (!model)
        return;
    chooser_->setFilter(std::nullopt);
    chooser_->reloadItems();
    // The pop-up's width must be final here, as the centring below divides it by two.
    popover_->adjustSize();
    const QRect anchor = popoverAnchor();
    popover_->move(mapToGlobal(QPoint(anchor.center().x() - popover_->width() / 2, anchor.bottom() + 1)));
    popover_->show();
    // A strip the theme lacks selects no row of its own: the selection stays as the reload left it.
    if (auto strip = model->theme ? model->theme->colorStrip(model->stripId()) : nullptr)
        chooser_->selectStrip(strip->id);
    chooser_->focusSearch();
}

// Hiding is enough: the event filter sees the hide event and resets `popoverVisible`.
void ThemeColorVC::closeColorChooser()
{
    popover_->hide();
}

bool ThemeColorVC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == popover_) {
        // Following the events themselves keeps the flag right when the pop-up is closed by a
        // press outside it as well as by closeColorChooser.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            colorModel_->popoverVisible = event->type() == QEvent::Show;
        if (event->type() == QEvent::MouseButtonPress) {
            // A press outside closes the pop-up; on the chevron it must not reach the control too, which would
            // open the chooser again at once.
            const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
            auto* strip = colorView_->strip();
            const QRectF chevron(strip->mapToGlobal(strip->chevronRect().topLeft()), strip->chevronRect().size());
            // Set anew on every press: a press on the chevron is swallowed, while one elsewhere
            // may still reach the widget under it. The event goes on to the base class either way.
            popover_->setAttribute(Qt::WA_NoMouseReplay, chevron.contains(global));
        }
    }
    return InspectorItemVC::eventFilter(watched, event);
}

}
