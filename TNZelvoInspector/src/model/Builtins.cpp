/*
 * Fills a model registry with creators for the built-in inspector rows. Each entry ties an
 * identifier string to a model type, and no model is built here: the creator calls makeModel with
 * the parameters it is handed when it runs.
 */
#include "TNZelvoInspector/ButtonsContextModel.h"
#include "TNZelvoInspector/CollectionContextModel.h"
#include "TNZelvoInspector/ColorsContextModel.h"
#include "TNZelvoInspector/ImageContextModel.h"
#include "TNZelvoInspector/InputsContextModel.h"
#include "TNZelvoInspector/LinkContextModel.h"
#include "TNZelvoInspector/ModelFactory.h"
#include "TNZelvoInspector/MultiContextModel.h"
#include "TNZelvoInspector/SelectContextModel.h"
#include "TNZelvoInspector/SliderContextModel.h"
#include "TNZelvoInspector/StaticContextModels.h"
#include "TNZelvoInspector/ThemeBorderContextModels.h"
#include "TNZelvoInspector/ThemeColorContextModel.h"
#include "TNZelvoInspector/ThemePopupContextModels.h"
#include "TNZelvoInspector/ThemeShadowContextModel.h"
#include "TNZelvoInspector/ThemeSpacingContextModel.h"

namespace TNZelvoInspector {

namespace {

// Extra arguments are taken by value and copied into the creator, which can outlive this call.
// They are passed on as copies, not moved, so one creator can build many models. Model has to
// convert to ItemContextModel, the type the creator returns.
template <class Model, class... Args>
void add(ModelRegistry& registry, std::string identifier, Args... args)
{
    registry.registerCreator(std::move(identifier),
        [args...](const VCModelParams& params) -> std::shared_ptr<ItemContextModel> { return makeModel<Model>(params, args...); });
}

}

void registerBuiltins(ModelRegistry& registry)
{
    // The only entry with an extra argument: the kind is captured here and reaches the constructor
    // after params. ButtonsContextModel::itemIdentifier returns this string for the button kind,
    // and the two identifiers below for checkboxes and switches, so the spellings have to stay
    // equal in both places. The compiler cannot catch a mismatch between them.
    add<ButtonsContextModel>(registry, "ButtonsVC", SubButtonKind::button);
    add<CheckboxesContextModel>(registry, "CheckboxesVC");
    add<SwitchesContextModel>(registry, "SwitchesVC");
    add<InputsContextModel>(registry, "InputsVC");
    add<NumbersContextModel>(registry, "NumbersVC");
    add<ColorsContextModel>(registry, "ColorsVC");
    add<MultiContextModel>(registry, "MultiVC");
    add<SelectContextModel>(registry, "SelectVC");
    add<SegmentedContextModel>(registry, "SegmentedVC");
    add<SliderContextModel>(registry, "SliderVC");
    add<ImageContextModel>(registry, "ImageVC");
    add<LinkContextModel>(registry, "LinkVC");
    add<CollectionContextModel>(registry, "CollectionVC");
    add<HeadingContextModel>(registry, "HeadingVC");
    add<InformationContextModel>(registry, "InformationVC");
    add<DividerContextModel>(registry, "DividerVC");
    add<DetailContextModel>(registry, "DetailVC");
    add<ThemeColorContextModel>(registry, "ThemeColorVC");
    add<ThemeFontContextModel>(registry, "ThemeFontVC");
    add<ThemeTypographyContextModel>(registry, "ThemeTypographyVC");
    add<ThemeTextStyleContextModel>(registry, "ThemeTextStyleVC");
    add<ThemeSpacingContextModel>(registry, "ThemeSpacingVC");
    add<ThemeSpacingSingleContextModel>(registry, "ThemeSpacingSingleVC");
    add<ThemeBorderWidthContextModel>(registry, "ThemeBorderWidthVC");
    add<ThemeBorderRadiusContextModel>(registry, "ThemeBorderRadiusVC");
    add<ThemeShadowContextModel>(registry, "ThemeShadowVC");
}

}
