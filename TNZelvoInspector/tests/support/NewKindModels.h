/*
 * Binds an identifier string to a creator for one model type, six times over, so that a registry
 * passed through it can build those models from their parameters.
 */
#pragma once

// Registers the image, theme colour, theme pop-up and theme shadow models with a registry.

#include <TNZelvoInspector/ImageContextModel.h>
#include <TNZelvoInspector/ModelFactory.h>
#include <TNZelvoInspector/ThemeColorContextModel.h>
#include <TNZelvoInspector/ThemePopupContextModels.h>
#include <TNZelvoInspector/ThemeShadowContextModel.h>

namespace TNZelvoInspectorTests {

inline void registerNewKinds(TNZelvoInspector::ModelRegistry& registry)
{
    using namespace TNZelvoInspector;
    // The pointer argument is null at each call and is not read. It serves to deduce Model, since
    // naming a generic lambda's template argument directly would take the clumsier operator()
    // syntax.
    auto add = [&registry]<class Model>(const char* identifier, Model*) {
        registry.registerCreator(identifier, [](const VCModelParams& params) -> std::shared_ptr<ItemContextModel> { return makeModel<Model>(params); });
    };
    add("ImageVC", static_cast<ImageContextModel*>(nullptr));
    add("ThemeColorVC", static_cast<ThemeColorContextModel*>(nullptr));
    add("ThemeFontVC", static_cast<ThemeFontContextModel*>(nullptr));
    add("ThemeTypographyVC", static_cast<ThemeTypographyContextModel*>(nullptr));
    add("ThemeTextStyleVC", static_cast<ThemeTextStyleContextModel*>(nullptr));
    add("ThemeShadowVC", static_cast<ThemeShadowContextModel*>(nullptr));
}

}
