/*
 * Rows that edit the border widths or corner radii of a theme, each tying a context model to an
 * editor model and its view. Configuring a row drops the old subscriptions, stores the new context
 * model and then binds theme, label, enabled state and value changes through the shared base
 * class. A change in the context model reloads the editor while the editor's output is
 * disconnected. A user's edit travels the other way, from the editor's subject through
 * forwardEdits into the context model.
 */
#include "TNZelvoInspector/view/ThemeBorderVCs.h"

#include "TNZelvoInspector/BorderEditorModels.h"
#include "TNZelvoInspector/ResponsivePropertyHandler.h"
#include "TNZelvoInspector/ThemeBorderContextModels.h"
#include "TNZelvoInspector/view/BorderEditorViews.h"
#include "ThemeDelivery.h"

#include <optional>

namespace TNZelvoInspector {

namespace {

/// Forwards the editor's values to `write`, consecutive repeats dropped, while `row` lives.
template <class Row, class Edit, class Write>
Platform::AnyCancellable forwardEdits(Row& row, Platform::PassthroughSubject<Edit>& output, Write write)
{
    // The last edit is remembered inside the closure, so a new subscription starts with no memory
    // and its first edit passes even if it equals one sent before a reload. For the edits A, A, B,
    // A the writer sees A, B, A.
    QPointer<Row> self(&row);
    return output.sink([self, write, last = std::optional<Edit>()](const Edit& edit) mutable {
        if (last && *last == edit)
            return;
        last = edit;
        if (self)
            write(*self, edit);
    });
}

}

ThemeBorderVC::ThemeBorderVC(std::shared_ptr<BorderEditorModel> editor, BorderEditorView* view, QWidget* parent)
    : InspectorItemVC(parent)
    , editor_(std::move(editor))
    , view_(view)
{
    view_->setParent(this);
    // Pins the view to its preferred height, so a layout short of space cannot squash the editor.
    view_->setMinimumHeight(view_->sizeHint().height());
    layoutLabelAndContent(view_, TrailingInset::off);
}

// Shared second half of configure. The subclass has already cleared its subscriptions and stored
// its typed model, which the edit writer and valueDidChange read. `widths` picks the theme subject
// to follow: border widths when true, radii when false.
void ThemeBorderVC::bind(const std::shared_ptr<ThemeBorderContextModel>& model, bool widths)
{
    boundModel_ = model;
    if (model->theme) {
        auto& subject = widths ? model->theme->borderWidthsChanged : model->theme->borderRadiiChanged;
        themeChangedSub = receiveThemeChanges(
            *this, subject, [](ThemeBorderVC& row, const std::shared_ptr<TNTailwind::ZelvoTheme>& theme) { row.themeDidChange(theme); });
    }
    editor_->setTheme(model->theme);
    loadCurrentValue();
    bindLabel(model->title(), model);
    bindLabelHandlers(model->responsiveHandler, model->overrideHandler);
    bindRowView(model->responsiveHandler, model->overrideHandler);
    editor_->setEnabled(model->enabled());
    QPointer<ThemeBorderVC> self(this);
    // The signal carries no state here, so the handler asks whichever model is bound when it
    // arrives.
    enabledChangedSub = model->enabledChanged.sink([self] {
        if (self && self->boundModel_)
            self->enabledDidChange(self->boundModel_->enabled());
    });
    // The captured shared pointer keeps the context model alive for as long as this subscription
    // exists, while the row itself is held weakly.
    modelBorderChangedSub = model->borderChanged().sink([self, held = model] {
        if (self)
            self->valueDidChange();
    });
    setPaddings(model->topPadding, model->bottomPadding);
}

void ThemeBorderVC::themeDidChange(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme) { editor_->setTheme(theme); }

void ThemeBorderVC::enabledDidChange(bool enabled) { editor_->setEnabled(enabled); }

void ThemeBorderVC::prepareForReuse()
{
    // The editor's output goes first. With it gone, whatever the editor publishes while the next
    // model is being bound cannot be written into that model.
    editorChangedSub_ = {};
    themeChangedSub = {};
    modelBorderChangedSub = {};
    enabledChangedSub = {};
}

ThemeBorderWidthVC::ThemeBorderWidthVC(QWidget* parent)
    : ThemeBorderWidthVC(std::make_shared<BorderWidthModel>(), parent)
{
}

// One editor model is shared by the base class, the view and the typed member. Base classes are
// initialised before members, so the move in the member initialiser comes last and the two earlier
// uses still see a valid pointer.
ThemeBorderWidthVC::ThemeBorderWidthVC(std::shared_ptr<BorderWidthModel> editor, QWidget* parent)
    : ThemeBorderVC(editor, new BorderWidthView(editor), parent)
    , borderWidthModel_(std::move(editor))
{
}

ThemeBorderWidthVC::~ThemeBorderWidthVC() = default;

// The cast holds because the constructor hands the base class a BorderWidthView and nothing else.
BorderWidthView* ThemeBorderWidthVC::borderWidthView() const { return static_cast<BorderWidthView*>(view_); }

void ThemeBorderWidthVC::configure(const std::shared_ptr<ThemeBorderWidthContextModel>& newModel, RowEnvironment&)
{
    prepareForReuse();
    model = newModel;
    bind(newModel, true);
}

// Copies a stored value into the editor, the custom flag first, then the four widths and the four
// ids, and reconnects the output only afterwards. Returning early between the two would leave the
// row showing edits that never reach the context model.
void ThemeBorderWidthVC::updateBorderWidthModel(const TNZelvoExtensions::TNThemeBorderWidthValue& value)
{
    using Side = BorderWidthModel::Side;
    // Every assignment below publishes; nobody listens until the load is done.
    editorChangedSub_ = {};
    auto& editor = *borderWidthModel_;
    editor.setUseCustomBorderWidth(value.useCustomBorderWidth);
    editor.setWidth(Side::top, value.topValue());
    editor.setWidth(Side::right, value.rightValue());
    editor.setWidth(Side::bottom, value.bottomValue());
    editor.setWidth(Side::left, value.leftValue());
    editor.setBorderWidthId(Side::top, value.topBorderWidthId);
    editor.setBorderWidthId(Side::right, value.rightBorderWidthId);
    editor.setBorderWidthId(Side::bottom, value.bottomBorderWidthId);
    editor.setBorderWidthId(Side::left, value.leftBorderWidthId);
    editorChangedSub_ = forwardEdits(*this, editor.borderWidthValueChanged, [](ThemeBorderWidthVC& row, const BorderWidthEdit& edit) {
        if (row.model)
            row.model->setThemeBorderWidthValue(edit.value, edit.phase);
    });
}

// Without a responsive handler the editor keeps the values it already shows.
void ThemeBorderWidthVC::valueDidChange()
{
    if (model && model->responsiveHandler)
        updateBorderWidthModel(model->themeBorderWidthValue());
}

ThemeBorderRadiusVC::ThemeBorderRadiusVC(QWidget* parent)
    : ThemeBorderRadiusVC(std::make_shared<BorderRadiusModel>(), parent)
{
}

ThemeBorderRadiusVC::ThemeBorderRadiusVC(std::shared_ptr<BorderRadiusModel> editor, QWidget* parent)
    : ThemeBorderVC(editor, new BorderRadiusView(editor), parent)
    , borderRadiusModel_(std::move(editor))
{
}

ThemeBorderRadiusVC::~ThemeBorderRadiusVC() = default;

BorderRadiusView* ThemeBorderRadiusVC::borderRadiusView() const { return static_cast<BorderRadiusView*>(view_); }

// Same order as the width row: old subscriptions go before the model is replaced, and the model is
// in place before bind starts listening to it.
void ThemeBorderRadiusVC::configure(const std::shared_ptr<ThemeBorderRadiusContextModel>& newModel, RowEnvironment&)
{
    prepareForReuse();
    model = newModel;
    bind(newModel, false);
}

// Radius counterpart of the width load: the output is cut while the flag, four radii and four ids
// are assigned, then connected again with a fresh memory for dropping repeats.
void ThemeBorderRadiusVC::updateBorderRadiusModel(const TNZelvoExtensions::TNThemeBorderRadiusValue& value)
{
    using Corner = BorderRadiusModel::Corner;
    editorChangedSub_ = {};
    auto& editor = *borderRadiusModel_;
    editor.setUseCustomBorderRadius(value.useCustomBorderRadius);
    editor.setRadius(Corner::topLeft, value.topLeftValue());
    editor.setRadius(Corner::topRight, value.topRightValue());
    editor.setRadius(Corner::bottomLeft, value.bottomLeftValue());
    editor.setRadius(Corner::bottomRight, value.bottomRightValue());
    editor.setBorderRadiusId(Corner::topLeft, value.topLeftBorderRadiusId);
    editor.setBorderRadiusId(Corner::topRight, value.topRightBorderRadiusId);
    editor.setBorderRadiusId(Corner::bottomLeft, value.bottomLeftBorderRadiusId);
    editor.setBorderRadiusId(Corner::bottomRight, value.bottomRightBorderRadiusId);
    editorChangedSub_ = forwardEdits(*this, editor.borderRadiusValueChanged, [](ThemeBorderRadiusVC& row, const BorderRadiusEdit& edit) {
        if (row.model)
            row.model->setThemeBorderRadiusValue(edit.value, edit.phase);
    });
}

void ThemeBorderRadiusVC::valueDidChange()
{
    if (model && model->responsiveHandler)
        updateBorderRadiusModel(model->themeBorderRadiusValue());
}

}
