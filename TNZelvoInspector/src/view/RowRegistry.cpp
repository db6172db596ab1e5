/*
 * Maps item identifiers to the code that creates and fills inspector rows. registerBuiltinRows
 * enters the built-in kinds, registerRows passes their factories to a row list, and configureItem
 * binds a model to a row that already exists. Rows and models travel as base types, and the binder
 * made by rowKind casts both back to the concrete pair. registerRows hands over the kinds present
 * at that moment, so registration has to come first.
 */
#include "TNZelvoInspector/view/RowRegistry.h"

#include "TNZelvoInspector/ButtonsContextModel.h"
#include "TNZelvoInspector/CollectionContextModel.h"
#include "TNZelvoInspector/ColorsContextModel.h"
#include "TNZelvoInspector/ImageContextModel.h"
#include "TNZelvoInspector/InputsContextModel.h"
#include "TNZelvoInspector/LinkContextModel.h"
#include "TNZelvoInspector/ModificationTest.h"
#include "TNZelvoInspector/MultiContextModel.h"
#include "TNZelvoInspector/SelectContextModel.h"
#include "TNZelvoInspector/SliderContextModel.h"
#include "TNZelvoInspector/StaticContextModels.h"
#include "TNZelvoInspector/ThemeBorderContextModels.h"
#include "TNZelvoInspector/ThemeColorContextModel.h"
#include "TNZelvoInspector/ThemePopupContextModels.h"
#include "TNZelvoInspector/ThemeShadowContextModel.h"
#include "TNZelvoInspector/ThemeSpacingContextModel.h"
#include "TNZelvoInspector/view/ImageVC.h"
#include "TNZelvoInspector/view/InspectorRowList.h"
#include "TNZelvoInspector/view/ListVCs.h"
#include "TNZelvoInspector/view/MultiVC.h"
#include "TNZelvoInspector/view/SingleControlVCs.h"
#include "TNZelvoInspector/view/ThemeBorderVCs.h"
#include "TNZelvoInspector/view/ThemeColorVC.h"
#include "TNZelvoInspector/view/ThemePopupVCs.h"
#include "TNZelvoInspector/view/ThemeShadowVC.h"
#include "TNZelvoInspector/view/ThemeSpacingSingleVC.h"
#include "TNZelvoInspector/view/ThemeSpacingVC.h"

#include <TNElement/PropertyProtocols.h>

namespace TNZelvoInspector {

// A second registration under the same identifier replaces the first, so a custom row can take
// over a built-in one if it is registered later.
void RowRegistry::registerKind(std::string identifier, RowKind kind) { kinds_.insert_or_assign(std::move(identifier), std::move(kind)); }

// The result points into kinds_ and stays owned by the registry; an unknown identifier gives null.
// The key is a string_view, so the map must support lookup without a std::string.
const RowKind* RowRegistry::kind(std::string_view identifier) const
{
    auto found = kinds_.find(identifier);
    return found == kinds_.end() ? nullptr : &found->second;
}

// A null model leaves the row untouched, its object name included. A model of an unknown kind, or
// of a kind without a binder, still gets its name set below.
void RowRegistry::configureItem(QWidget& row, const RowModel& model, RowEnvironment& environment) const
{
    if (!model)
        return;
    if (const RowKind* found = kind(model->itemIdentifier()); found && found->configure)
        found->configure(row, model, environment);
    // Starts empty and is assigned in every case, so a reused row does not keep the name of its
    // previous model. Only the first property name counts: "width" gives "help.inspector.width".
    // Models that are not an ItemContextModel, or have no property names, end with an empty name.
    QString name;
    if (auto item = std::dynamic_pointer_cast<ItemContextModel>(model)) {
        auto names = propertyNames(*item->property);
        if (!names.empty())
            name = QStringLiteral("help.inspector.") + QString::fromStdString(names.front());
    }
    row.setObjectName(name);
}

// Only the factory half of each kind goes to the list. The binder stays here, where configureItem
// looks it up by the model's identifier.
void RowRegistry::registerRows(InspectorRowList& list) const
{
    for (const auto& [identifier, kind] : kinds_)
        list.registerRow(identifier, kind.make);
}

namespace {

/// A kind whose row is `Row` and whose model is `Model`, bound by `bind`.
template <class Row, class Model, class Bind>
RowKind rowKind(Bind bind)
{
    // The binder captures `bind` by value, so the stored kind does not depend on the caller's
    // lambda staying alive.
    return RowKind {
        [](QWidget* parent) -> QWidget* { return new Row(parent); },
        [bind](QWidget& widget, const RowModel& model, RowEnvironment& environment) {
            // Both casts must succeed. A LinkVC offered a SliderContextModel, for example, is left
            // as it was, with no error raised.
            auto* row = dynamic_cast<Row*>(&widget);
            auto typed = std::dynamic_pointer_cast<Model>(model);
            if (row && typed)
                bind(*row, typed, environment);
        },
    };
}

}

void registerBuiltinRows(RowRegistry& registry)
{
    // Reaches the free configure functions of the list rows. An overload set cannot be passed as
    // an argument, so a generic lambda stands in and the overload is chosen for each row type.
    auto list = [](auto& row, const auto& model, RowEnvironment& environment) { configure(row, model, environment); };
    // Each string has to equal what the model's itemIdentifier() returns, or configureItem finds
    // no binder. The three button rows share one model type, so the identifier alone tells them
    // apart.
    registry.registerKind("ButtonsVC", rowKind<ButtonsVC, ButtonsContextModel>(list));
    registry.registerKind("CheckboxesVC", rowKind<CheckboxesVC, ButtonsContextModel>(list));
    registry.registerKind("SwitchesVC", rowKind<SwitchesVC, ButtonsContextModel>(list));
    registry.registerKind("InputsVC", rowKind<InputsVC, InputsContextModel>(list));
    registry.registerKind("NumbersVC", rowKind<NumbersVC, NumbersContextModel>(list));
    registry.registerKind("ColorsVC", rowKind<ColorsVC, ColorsContextModel>(list));
    registry.registerKind("MultiVC", rowKind<MultiVC, MultiContextModel>([](MultiVC& row, const std::shared_ptr<MultiContextModel>& model,
                                                                             RowEnvironment& environment) { row.configure(model, environment); }));
    // Serves rows that have configure as a member, unlike the list rows above.
    auto single = [](auto& row, const auto& model, RowEnvironment& environment) { row.configure(model, environment); };
    registry.registerKind("SelectVC", rowKind<SelectVC, SelectContextModel>(single));
    registry.registerKind("SegmentedVC", rowKind<SegmentedVC, SegmentedContextModel>(single));
    registry.registerKind("SliderVC", rowKind<SliderVC, SliderContextModel>(single));
    registry.registerKind("ImageVC", rowKind<ImageVC, ImageContextModel>(single));
    registry.registerKind("LinkVC", rowKind<LinkVC, LinkContextModel>(single));
    registry.registerKind("CollectionVC", rowKind<CollectionVC, CollectionContextModel>(single));
    registry.registerKind("HeadingVC", rowKind<HeadingVC, HeadingContextModel>(single));
    registry.registerKind("InformationVC", rowKind<InformationVC, InformationContextModel>(single));
    registry.registerKind("DividerVC", rowKind<DividerVC, DividerContextModel>(single));
    registry.registerKind("DetailVC", rowKind<DetailVC, DetailContextModel>(single));
    registry.registerKind("ThemeColorVC", rowKind<ThemeColorVC, ThemeColorContextModel>(single));
    // Font, typography and text style rows also share a model type; the model cast would accept
    // any of the three, so the identifier must select the right row class.
    registry.registerKind("ThemeFontVC", rowKind<ThemeFontVC, ThemePopupContextModel>(single));
    registry.registerKind("ThemeTypographyVC", rowKind<ThemeTypographyVC, ThemePopupContextModel>(single));
    registry.registerKind("ThemeTextStyleVC", rowKind<ThemeTextStyleVC, ThemePopupContextModel>(single));
    registry.registerKind("ThemeSpacingVC", rowKind<ThemeSpacingVC, ThemeSpacingContextModel>(single));
    registry.registerKind("ThemeSpacingSingleVC", rowKind<ThemeSpacingSingleVC, ThemeSpacingSingleContextModel>(single));
    registry.registerKind("ThemeBorderWidthVC", rowKind<ThemeBorderWidthVC, ThemeBorderWidthContextModel>(single));
    registry.registerKind("ThemeBorderRadiusVC", rowKind<ThemeBorderRadiusVC, ThemeBorderRadiusContextModel>(single));
    registry.registerKind("ThemeShadowVC", rowKind<ThemeShadowVC, ThemeShadowContextModel>(single));
}

}
