/*
 * Common base for property rows, plus helpers that apply one action to all rows of a list. setUp
 * ties a row to its key: changes in the context and in either handler all end in valueDidChange,
 * so a view needs to follow a single signal. The list helpers walk the sub models and toggle
 * overrides or pass on the enabled state.
 */
#include "TNZelvoInspector/SubContextModel.h"

#include <TNZelvoIL/Context.h>

namespace TNZelvoInspector {

SubContextModel::~SubContextModel() = default;

void SubContextModel::setEnabled(bool enabled)
{
    // Listeners hear real changes only; setting the same state again is silent.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    enabledDidChange.send(enabled);
}

void SubContextModel::setUp(const VCModelParams& params, const std::string& handlerTitle, Handlers handlers, ControlsGlobalOverride controls)
{
    // The callbacks are stored in this model's own subscriptions and handlers, so a strong pointer
    // would keep it alive for good. weak_from_this needs an owning shared_ptr, so setUp cannot do
    // its work from a constructor.
    std::weak_ptr<SubContextModel> weak = weak_from_this();
    auto announce = [weak] {
        if (auto self = weak.lock())
            self->valueDidChange.send();
    };
    const std::string key = propertyName();
    if (context) {
        subs.push_back(context->valueChangedPublisher(key).sink([announce](const TNZelvoIL::Context::ValueChange&) { announce(); }));
    }
    // Rows without handlers still follow their key in the context through the subscription above,
    // but responsiveHandler is not set for them.
    if (handlers == Handlers::none)
        return;
    if (handlers == Handlers::responsiveAndOverride) {
        overrideHandler = GlobalOverrideHandler::make(params, key, handlerTitle);
        overrideHandler->valueChanged = announce;
    }
    responsiveHandler = ResponsivePropertyHandler::make(params, key, handlerTitle, controls);
    responsiveHandler->valueChanged = announce;
    responsiveHandler->updateHoverState = [weak, key](bool hovering) {
        auto self = weak.lock();
        // Looked up when the hover happens, so the row's own callback may be set after setUp.
        if (self && self->updateHoverState)
            self->updateHoverState(key, hovering);
    };
}

void toggleResponsiveOverrides(ListContextModelBase& list, const ResponsivePropertyHandler* alreadyToggled)
{
    // The handler that started the action has toggled itself already; toggling it again would undo
    // it. Passing null toggles each row that has a handler.
    for (const auto& model : list.subModels()) {
        // The handler acts only for a responsive property on a screen with a prefix of its own.
        if (model->responsiveHandler && model->responsiveHandler.get() != alreadyToggled)
            model->responsiveHandler->toggleResponsiveOverride();
    }
}

void toggleGlobalOverrides(ListContextModelBase& list, const GlobalOverrideHandler* alreadyToggled)
{
    for (const auto& model : list.subModels()) {
        if (model->overrideHandler && model->overrideHandler.get() != alreadyToggled)
            model->overrideHandler->toggleGlobalOverride();
    }
}

void passEnabled(ListContextModelBase& list, bool enabled)
{
    for (const auto& model : list.subModels())
        model->setEnabled(enabled);
}

}
