/*
 * A row that sets a shadow either by picking a named theme shadow or by editing custom layers. The
 * popup and `shadowValueIndex_` are built together, so an item's index gives its lower-case name.
 * Choosing "Custom" stores no name and opens the layer editor beneath the popup, for which the
 * row's bottom padding grows. Editor changes go to the context model, whose notification would
 * normally reload the editor; `isUpdatingModel_` breaks that loop.
 */
#include "TNZelvoInspector/view/ThemeShadowVC.h"

#include "TNZelvoInspector/ShadowModel.h"
#include "TNZelvoInspector/ThemeShadowContextModel.h"
#include "TNZelvoInspector/view/ShadowView.h"
#include "ThemeDelivery.h"

#include <Platform/TextCase.h>
#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/Shadow.h>

#include <QComboBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace TNZelvoInspector {

namespace {

struct ShadowOption {
    std::string title;
    std::string value;
};

}

ThemeShadowVC::ThemeShadowVC(QWidget* parent)
    : InspectorItemVC(parent)
    , shadowModel_(ShadowModel::make())
    , popup_(new QComboBox)
    , shadowBox_(new QWidget(this))
{
    layoutLabelAndContent(popup_, TrailingInset::on);
    centreLabelOn(popup_);
    auto* boxLayout = new QVBoxLayout(shadowBox_);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    shadowBox_->hide();
    connect(popup_, &QComboBox::activated, this, [this](int index) { selectChanged(index); });
}

ThemeShadowVC::~ThemeShadowVC() = default;

// Rebinds the row. The model is stored before the popup is rebuilt, because the selection is read
// from it, and the editor view is made before the enabled state is applied, so that the view can
// be refreshed. Loading the value comes after setPaddings, since it sets the bottom padding again
// with room for the editor.
void ThemeShadowVC::configure(const std::shared_ptr<ThemeShadowContextModel>& newModel, RowEnvironment&)
{
    prepareForReuse();
    model = newModel;
    // Kept apart because the padding set on the row may also include the editor's height.
    modelBottomPadding_ = model->bottomPadding;
    const auto value = model->currentShadowValue();
    if (model->theme) {
        themeChangedSub = receiveThemeChanges(*this, model->theme->shadowsChanged,
            [](ThemeShadowVC& row, const std::shared_ptr<TNTailwind::ZelvoTheme>& theme) { row.themeDidChange(theme); });
    }
    shadowModel_->setTheme(model->theme);
    useTheme(model->theme);
    rebuildShadowPopup(model->theme);
    bindLabel(model->title(), model);
    bindLabelHandlers(model->responsiveHandler, model->overrideHandler);
    bindRowView(model->responsiveHandler, model->overrideHandler);
    setPaddings(model->topPadding, model->bottomPadding);
    enabledDidChange(model->enabled());
    QPointer<ThemeShadowVC> self(this);
    enabledChangedSub = model->enabledChanged.sink([self] {
        if (self && self->model)
            self->enabledDidChange(self->model->enabled());
    });
    updateShadowModel(value);
    // Holding the model in the closure keeps it alive as long as the subscription.
    modelShadowChangedSub = model->shadowChanged.sink([self, held = model] {
        if (self)
            self->valueDidChange();
    });
}

void ThemeShadowVC::themeDidChange(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme)
{
    rebuildShadowPopup(theme);
    shadowModel_->setTheme(theme);
    useTheme(theme);
}

// The view is told to refresh explicitly after the flag in the shared model has changed.
void ThemeShadowVC::enabledDidChange(bool enabled)
{
    shadowModel_->enabled = enabled;
    if (shadowView_)
        shadowView_->refreshEnabled();
}

void ThemeShadowVC::valueDidChange()
{
    if (model)
        updateShadowModel(model->currentShadowValue());
}

// Lists the theme's own shadows and then its base shadows, with "Custom" at the top. A null theme
// leaves just "Custom" and the separators.
void ThemeShadowVC::rebuildShadowPopup(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme)
{
    std::vector<ShadowOption> custom;
    std::vector<ShadowOption> base;
    if (theme) {
        const auto& standard = TNTailwind::Shadow::standardNames();
        for (const auto& shadow : theme->shadows.value()) {
            const std::string name = shadow->standardizedName();
            // A custom shadow under a standard name stands in for the base one listed below.
            if (!standard.contains(name))
                custom.push_back({ shadow->name.value(), name });
        }
        for (const auto& shadow : theme->baseShadows.value())
            base.push_back({ shadow->name.value(), shadow->standardizedName() });
    }

    // Must follow the popup item by item, with "" standing for a separator. With two custom
    // shadows the indices are 0 for "Custom", 1 for a separator, 2 and 3 for the shadows, 4 for a
    // separator and 5 for the first base shadow.
    shadowValueIndex_ = { customShadowIdentifier, "" };
    for (const auto& option : custom)
        shadowValueIndex_.push_back(Platform::lowercased(option.value));
    shadowValueIndex_.push_back("");
    for (const auto& option : base)
        shadowValueIndex_.push_back(Platform::lowercased(option.value));

    {
        QSignalBlocker blocker(popup_);
        popup_->clear();
        popup_->addItem(QStringLiteral("Custom"));
        popup_->insertSeparator(popup_->count());
        for (const auto& option : custom)
            popup_->addItem(QString::fromStdString(option.title));
        popup_->insertSeparator(popup_->count());
        for (const auto& option : base)
            popup_->addItem(QString::fromStdString(option.title));
    }
    selectCurrentShadow();
}

// Shows the stored shadow in the popup without emitting signals. Names are compared in lower case
// on both sides, and the first match wins. A name found nowhere in the list leaves the popup's
// current item alone.
void ThemeShadowVC::selectCurrentShadow()
{
    if (!model)
        return;
    const auto value = model->currentShadowValue();
    QSignalBlocker blocker(popup_);
    if (!value.themeShadowName) {
        popup_->setCurrentIndex(0);
        return;
    }
    const std::string name = Platform::lowercased(*value.themeShadowName);
    for (std::size_t i = 0; i < shadowValueIndex_.size(); ++i) {
        if (shadowValueIndex_[i] == name) {
            popup_->setCurrentIndex(int(i));
            return;
        }
    }
}

// Handles a user's choice. A named shadow is stored under the lower-case key from the index, while
// "Custom" leaves the name unset, which is how the rest of the row recognises it.
void ThemeShadowVC::selectChanged(int index)
{
    if (!model || index < 0 || std::size_t(index) >= shadowValueIndex_.size())
        return;
    const std::string& key = shadowValueIndex_[std::size_t(index)];
    // Separators cannot be chosen; their "" is never a name.
    if (key.empty())
        return;
    const auto current = model->currentShadowValue();
    std::optional<std::string> name;
    if (key != customShadowIdentifier)
        name = key;
    // The custom layers stay in the stored value, so "Custom" brings them back.
    model->setCurrentShadowValue(TNZelvoExtensions::TNThemeShadowValue(name, current.shadows));
    // The editor is shown or hidden straight from the choice, without relying on the model's
    // notification.
    showShadowEditor(name);
    shadowModel_->themeShadowName = name;
}

// Loads a stored value into the editor, then the popup and the editor's visibility. The edit
// subscription is dropped before the layers are assigned, so the load is not taken for a user's
// edit.
void ThemeShadowVC::updateShadowModel(const TNZelvoExtensions::TNThemeShadowValue& value)
{
    // The editor's own write comes back through the context: its layers are already shown.
    if (isUpdatingModel_)
        return;
    shadowChangedSub_ = {};
    shadowModel_->setShadows(ShadowModel::layers(value));
    shadowModel_->themeShadowName = value.themeShadowName;
    QPointer<ThemeShadowVC> self(this);
    shadowChangedSub_ = shadowModel_->shadowEdited.sink([self, last = std::optional<ShadowEdit>()](const ShadowEdit& edit) mutable {
        // Value and phase must both match for an edit to count as a repeat. The committed edit
        // that ends a drag can carry the same value as the last changing one and still has to get
        // through.
        if (last && last->value == edit.value && last->phase == edit.phase)
            return;
        last = edit;
        if (self)
            self->shadowValueDidChange(edit);
    });
    selectCurrentShadow();
    showShadowEditor(value.themeShadowName);
}

void ThemeShadowVC::shadowValueDidChange(const ShadowEdit& edit)
{
    // If the model notifies during this write, updateShadowModel returns at once. Otherwise it
    // would replace the very subscription whose callback is running and reload the layers being
    // edited.
    isUpdatingModel_ = true;
    if (model)
        model->setCurrentShadowValue(edit.value, edit.phase);
    shadowModel_->rebindColorWell();
    isUpdatingModel_ = false;
}

// An unset name means custom layers, so the editor is shown. With a model padding of 8 the row's
// bottom padding becomes 8 + editorHeight, and it drops back to 8 once a named shadow is chosen.
void ThemeShadowVC::showShadowEditor(const std::optional<std::string>& themeShadowName)
{
    editorShown_ = !themeShadowName;
    shadowBox_->setVisible(editorShown_);
    setPaddings(model ? model->topPadding : topPadding(), modelBottomPadding_ + (editorShown_ ? editorHeight : 0));
    placeShadowBox();
}

// Dropping the editor's subscription as well keeps changes made during the next configure out of
// the context model.
void ThemeShadowVC::prepareForReuse()
{
    shadowChangedSub_ = {};
    themeChangedSub = {};
    modelShadowChangedSub = {};
    enabledChangedSub = {};
}

void ThemeShadowVC::resizeEvent(QResizeEvent* event)
{
    InspectorItemVC::resizeEvent(event);
    placeShadowBox();
}

// Replaces the editor view only when the theme object is a different one. A change inside the same
// theme keeps the view, and with it the state of its controls.
void ThemeShadowVC::useTheme(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme)
{
    // The editor's views resolve theme colours against the theme they were made with.
    if (shadowView_ && shadowViewTheme_ == theme.get())
        return;
    delete shadowView_;
    shadowView_ = new ShadowView(shadowModel_, theme, shadowBox_);
    shadowViewTheme_ = theme.get();
    shadowBox_->layout()->addWidget(shadowView_);
}

// Places the editor by hand in the space reserved by the enlarged bottom padding, which is why
// resizeEvent calls it again. In a row 200 high with a model padding of 8 and an editor height of
// 120, the top is 200 - 8 - 120 = 72 and the box ends at 192. The width is held at zero when the
// row is narrower than its insets.
void ThemeShadowVC::placeShadowBox()
{
    const int top = height() - int(modelBottomPadding_) - editorHeight;
    shadowBox_->setGeometry(contentX, top, std::max(0, width() - contentX - trailingInset), editorHeight);
}

}
