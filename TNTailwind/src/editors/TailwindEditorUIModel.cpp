#include "TNTailwind/editors/TailwindEditorUIModel.h"

#include "TNTailwind/theme/Shadow.h"

namespace TNTailwind {

std::shared_ptr<TailwindEditorUIModel> TailwindEditorUIModel::make(ShadowModelFactory makeShadowModel)
{
    return std::make_shared<TailwindEditorUIModel>(Key {}, std::move(makeShadowModel));
}

TailwindEditorUIModel::TailwindEditorUIModel(Key, ShadowModelFactory makeShadowModel)
    : makeShadowModel_(std::move(makeShadowModel))
{
}

std::optional<TailwindEditorUIModel::FontInfo> TailwindEditorUIModel::fontInfo(const std::string& resourceId) const
{
    if (!fontInfoForResource)
        return std::nullopt;
    return fontInfoForResource(resourceId);
}

void TailwindEditorUIModel::fieldDidChange(const void* field)
{
    if (field == &selectedShadow)
        rebuildShadowModel();
}

void TailwindEditorUIModel::rebuildShadowModel()
{
    auto shadow = selectedShadow.value();
    if (!shadow) {
        shadowModel = nullptr;
        shadowChangedSub = {};
        return;
    }

    auto model = makeShadowModel_ ? makeShadowModel_() : ShadowModel::make();
    shadowModel = model;

    // The layers go in before the subscription, so the value the model publishes for them does not reach the
    // shadow: selecting a shadow changes nothing in the theme.
    ShadowModel::Layers layers;
    layers.reserve(shadow->shadows.size());
    for (const auto& layer : shadow->shadows)
        layers.push_back(std::make_shared<ShadowModel::Shadow>(*layer));
    model->shadows = std::move(layers);

    std::weak_ptr<TailwindEditorUIModel> weakSelf = weak_from_this();
    shadowChangedSub = model->shadowValueChanged.sink([shadow, weakSelf](const std::shared_ptr<Shadow>& value) {
        shadow->shadows = value->shadows;
        shadow->shadowChanged.send(shadow);
        auto self = weakSelf.lock();
        if (!self)
            return;
        // The well follows the selected layer without hearing its own colour as a user's pick.
        if (auto current = self->shadowModel.value())
            current->resyncWell();
    });
}

}
