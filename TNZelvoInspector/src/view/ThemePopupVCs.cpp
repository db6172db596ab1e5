/*
 * A row with a combo box for choosing one of a theme's font families, typographies or font styles.
 * The context model turns the theme into entries, rebuildPopup fills the box and `values_` in
 * step, and the index then links an item to its stored value. Only a user's choice writes to the
 * model; theme, value and enabled changes come back through observers that live in `bindings_`
 * until the next configure.
 */
#include "TNZelvoInspector/view/ThemePopupVCs.h"

#include "Bindings.h"
#include "TNZelvoInspector/ThemePopupContextModels.h"
#include "TNZelvoInspector/view/InspectorLabel.h"
#include "TNZelvoInspector/view/RowEnvironment.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNZelvoExtensionsUI/PublishedObserver.h>

#include <QSignalBlocker>

namespace TNZelvoInspector {

namespace {

/// The theme's change subject of the row's kind.
TNTailwind::ZelvoTheme::Subject& themeSubject(const ThemePopupContextModel& model)
{
    const auto identifier = model.itemIdentifier();
    if (identifier == "ThemeFontVC")
        return model.theme->fontFamiliesChanged;
    if (identifier == "ThemeTypographyVC")
        return model.theme->typographiesChanged;
    return model.theme->fontStylesChanged;
}

}

ThemePopupVC::ThemePopupVC(QWidget* parent)
    : InspectorItemVC(parent)
    , popup_(new QComboBox(this))
    , bindings_(std::make_unique<Bindings>())
{
    layoutLabelAndContent(popup_, TrailingInset::on);
    // `activated` fires for a user's choice and not for setCurrentIndex, so rebuilding or
    // reselecting never writes to the model.
    connect(popup_, &QComboBox::activated, this, [this](int index) {
        if (!model || index < 0 || std::size_t(index) >= values_.size())
            return;
        if (popup_->itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
            return;
        model->setValue(values_[std::size_t(index)]);
    });
}

ThemePopupVC::~ThemePopupVC() = default;

void ThemePopupVC::configure(const std::shared_ptr<ThemePopupContextModel>& newModel, RowEnvironment&)
{
    // Clearing first stops the old model's observers before the new model takes its place.
    bindings_->clear();
    model = newModel;
    if (model->theme) {
        // Delivered on this widget's thread: a theme can change on a worker, and widgets live on the GUI thread.
        bindings_->add(TNZelvoExtensionsUI::observe(*this, themeSubject(*model).eraseToAnyPublisher(),
            [this](const std::shared_ptr<TNTailwind::ZelvoTheme>& theme) {
                if (theme)
                    rebuildPopup(*theme);
            }));
        rebuildPopup(*model->theme);
    }
    bindLabel(model->title(), model);
    bindLabelHandlers(model->responsiveHandler, model->overrideHandler);
    bindRowView(model->responsiveHandler, model->overrideHandler);
    setPaddings(model->topPadding, model->bottomPadding);
    popup_->setEnabled(model->enabled());
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->valueDidChange.eraseToAnyPublisher(), [this](Platform::Void) { reselect(); }));
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->enabledChanged.eraseToAnyPublisher(), [this](Platform::Void) {
        if (model)
            popup_->setEnabled(model->enabled());
    }));
}

// Fills the box from the theme it is given. Separators also take a slot in `values_`: the entries
// A, separator, B become items 0, 1 and 2, and choosing item 2 reads B. Skipping the separator's
// slot would shift each value after it by one.
void ThemePopupVC::rebuildPopup(const TNTailwind::ZelvoTheme& theme)
{
    if (!model)
        return;
    const auto entries = model->entries(theme);
    {
        QSignalBlocker blocker(popup_);
        popup_->clear();
        values_.clear();
        for (const auto& entry : entries) {
            if (entry.separator)
                popup_->insertSeparator(popup_->count());
            else
                popup_->addItem(QString::fromStdString(entry.title));
            values_.push_back(entry.value);
        }
    }
    // Runs after the rebuild because clearing the box lost the current item, while the model's
    // value has not changed.
    reselect();
}

// Selects the first entry whose value equals the model's. When none matches, the box keeps the
// item it currently shows and the model is not touched.
void ThemePopupVC::reselect()
{
    if (!model)
        return;
    const std::string value = model->value();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (values_[i] == value) {
            QSignalBlocker blocker(popup_);
            popup_->setCurrentIndex(int(i));
            return;
        }
    }
}

}
