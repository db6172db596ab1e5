#include "TNZelvoInspector/ButtonsContextModel.h"
#include "TNZelvoInspector/ColorsContextModel.h"
#include "TNZelvoInspector/InputsContextModel.h"
#include "TNZelvoInspector/ModelFactory.h"
#include "TNZelvoInspector/MultiContextModel.h"

namespace TNZelvoInspector {

namespace {

template <class Model, class... Args>
void add(ModelRegistry& registry, std::string identifier, Args... args)
{
    registry.registerCreator(std::move(identifier),
        [args...](const VCModelParams& params) -> std::shared_ptr<ItemContextModel> { return makeModel<Model>(params, args...); });
}

}

void registerBuiltins(ModelRegistry& registry)
{
    add<ButtonsContextModel>(registry, "ButtonsVC", SubButtonKind::button);
    add<CheckboxesContextModel>(registry, "CheckboxesVC");
    add<SwitchesContextModel>(registry, "SwitchesVC");
    add<InputsContextModel>(registry, "InputsVC");
    add<NumbersContextModel>(registry, "NumbersVC");
    add<ColorsContextModel>(registry, "ColorsVC");
    add<MultiContextModel>(registry, "MultiVC");
}

}
