#pragma once
// A theme shadow under edit as the theme editor holds it: the editor model built from the shadow's layers, and
// the write-back of every published value into the shadow (its layers replaced, its shadowChanged sent, the
// model's colour well re-synced).

#include "support/PaneFixture.h"

#include <TNTailwind/editors/ShadowModel.h>
#include <TNTailwind/theme/Shadow.h>

#include <Platform/Cancellable.h>

#include <memory>
#include <vector>

namespace TNTailwindUITests {

struct EditedShadow {
    std::shared_ptr<TNTailwind::Shadow> themeShadow;
    std::shared_ptr<TNTailwind::ShadowModel> model;
    Platform::AnyCancellable writeBack;

    EditedShadow(std::shared_ptr<TNTailwind::Shadow> shadow, std::shared_ptr<TNTailwind::EditorColorWell> well = nullptr,
        std::shared_ptr<TNTailwind::EditorColorPanel> panel = nullptr)
        : themeShadow(std::move(shadow))
        , model(TNTailwind::ShadowModel::make(std::move(well), std::move(panel)))
    {
        TNTailwind::ShadowModel::Layers layers;
        for (const auto& layer : themeShadow->shadows)
            layers.push_back(std::make_shared<TNTailwind::ShadowModel::Shadow>(*layer));
        model->shadows = layers;
        std::weak_ptr<TNTailwind::ShadowModel> weak = model;
        auto target = themeShadow;
        writeBack = model->shadowValueChanged.sink([target, weak](const std::shared_ptr<TNTailwind::Shadow>& value) {
            target->shadows = value->shadows;
            target->shadowChanged.send(target);
            if (auto self = weak.lock())
                self->resyncWell();
        });
    }
};

inline std::shared_ptr<TNTailwind::ShadowLayer> themeLayer(bool inner, double x, double y, double radius, Platform::Color color,
    std::optional<std::string> colorId = std::nullopt)
{
    return std::make_shared<TNTailwind::ShadowLayer>(inner, x, y, radius, color, std::move(colorId));
}

}
