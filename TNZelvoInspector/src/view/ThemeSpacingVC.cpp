/*
 * Connects a four-sided spacing editor to the stored spacing value of an inspector row. Values
 * travel from the context model into a SpacingModel through updateSpacingModel, and edits made
 * there return through spacingValueDidChange with their phase. Because loading the editor also
 * makes it publish, the subscription to its edits is dropped before a load and made anew
 * afterwards. One SpacingModel and its view serve the row for life, whichever context model is
 * configured.
 */
#include "TNZelvoInspector/view/ThemeSpacingVC.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"
#include "TNZelvoInspector/SpacingModel.h"
#include "TNZelvoInspector/ThemeSpacingContextModel.h"
#include "TNZelvoInspector/view/InspectorLabel.h"
#include "ThemeDelivery.h"
#include "TNZelvoInspector/view/SpacingView.h"

#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <optional>

namespace TNZelvoInspector {

ThemeSpacingVC::ThemeSpacingVC(QWidget* parent)
    : InspectorItemVC(parent)
    , spacingModel_(std::make_shared<SpacingModel>())
    , view_(new SpacingView(spacingModel_, this))
{
    view_->setMinimumHeight(95);
    layoutLabelAndContent(view_, TrailingInset::off);
}

ThemeSpacingVC::~ThemeSpacingVC() = default;

void ThemeSpacingVC::configure(const std::shared_ptr<ThemeSpacingContextModel>& newModel, RowEnvironment&)
{
    // Also cuts the link from the editor; otherwise setTheme below could publish the previous
    // row's numbers into the new model.
    prepareForReuse();
    model = newModel;
    const auto value = model->currentSpacingValue();
    if (model->theme) {
        themeChangedSub = receiveThemeChanges(*this, model->theme->spacingsChanged,
            [](ThemeSpacingVC& row, const std::shared_ptr<TNTailwind::ZelvoTheme>& theme) { row.themeDidChange(theme); });
    }
    spacingModel_->setTheme(model->theme);
    updateSpacingModel(value);
    bindLabel(model->title(), model);
    bindLabelHandlers(model->responsiveHandler, model->overrideHandler);
    bindRowView(model->responsiveHandler, model->overrideHandler);
    spacingModel_->setEnabled(model->enabled());
    QPointer<ThemeSpacingVC> self(this);
    // Asks the row's current model for its state when the signal arrives, and needs both the row
    // and a model to be there.
    enabledChangedSub = model->enabledChanged.sink([self] {
        if (self && self->model)
            self->enabledDidChange(self->model->enabled());
    });
    modelSpacingChangedSub = model->spacingChanged.sink([self, held = model] {
        if (self)
            self->valueDidChange();
    });
    setPaddings(model->topPadding, model->bottomPadding);
}

// Copies the whole stored value into the editor and then starts listening for edits.
void ThemeSpacingVC::updateSpacingModel(const TNZelvoExtensions::TNThemeSpacingValue& value)
{
    using Side = SpacingModel::Side;
    // Every assignment below publishes; nobody listens until the load is done.
    spacingChangedSub_ = {};
    auto& editor = *spacingModel_;
    editor.setUseCustomSpacing(value.useCustomSpacing);
    editor.setAllowNegatedValues(model && model->allowNegatedValues());
    editor.assignNumber(Side::left, value.leftValue());
    editor.assignNumber(Side::right, value.rightValue());
    editor.assignNumber(Side::top, value.topValue());
    editor.assignNumber(Side::bottom, value.bottomValue());
    editor.topSpacingNegated = value.topSpacingNegated;
    editor.leftSpacingNegated = value.leftSpacingNegated;
    editor.assignSpacingId(Side::left, value.leftSpacingId);
    editor.assignSpacingId(Side::right, value.rightSpacingId);
    editor.assignSpacingId(Side::top, value.topSpacingId);
    editor.assignSpacingId(Side::bottom, value.bottomSpacingId);
    // A link flag that was never stored counts as unlinked.
    editor.assignLinkHorizontal(value.linkHorizontal.value_or(false));
    editor.assignLinkVertical(value.linkVertical.value_or(false));

    QPointer<ThemeSpacingVC> self(this);
    // Forwards an edit only if it differs from the one before it. The memory lives in the closure
    // and starts empty, so the first edit after each load always goes through, and equal ones that
    // follow it are dropped.
    spacingChangedSub_ = spacingModel_->spacingValueChanged.sink([self, last = std::optional<SpacingEdit>()](const SpacingEdit& edit) mutable {
        if (last && *last == edit)
            return;
        last = edit;
        if (self)
            self->spacingValueDidChange(edit);
    });
}

void ThemeSpacingVC::themeDidChange(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme) { spacingModel_->setTheme(theme); }

void ThemeSpacingVC::enabledDidChange(bool enabled) { spacingModel_->setEnabled(enabled); }

void ThemeSpacingVC::valueDidChange()
{
    // Without a responsive handler, later changes of the stored value are not loaded into the
    // editor; configure alone fills it.
    if (!model || !model->responsiveHandler)
        return;
    updateSpacingModel(model->currentSpacingValue());
}

void ThemeSpacingVC::spacingValueDidChange(const SpacingEdit& edit)
{
    // The phase goes along with the value, so the model can tell a step of a running drag from its
    // end.
    if (model)
        model->setCurrentSpacingValue(edit.value, edit.phase);
}

void ThemeSpacingVC::prepareForReuse()
{
    spacingChangedSub_ = {};
    themeChangedSub = {};
    modelSpacingChangedSub = {};
    enabledChangedSub = {};
}

}
