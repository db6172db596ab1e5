#pragma once

#include "TNZelvoInspector/ModelVC.h"
#include "TNZelvoInspector/VCModelParams.h"

#include <Platform/Cancellable.h>

#include <memory>
#include <optional>

namespace TNZelvoInspector {

/// The base of every row model: the record it was made from, the page and nodes that edits go to, and the
/// context they apply to, which follows the current item of a data collection.
///
/// Models are shared objects made by `makeModel`, used on the main thread; every closure they install holds
/// them weakly and does nothing once they are gone. The list compares models by identity.
class BaseContextModel : public ModelVC, public VariableItemSizing, public std::enable_shared_from_this<BaseContextModel> {
public:
    ~BaseContextModel() override;
    BaseContextModel(const BaseContextModel&) = delete;
    BaseContextModel& operator=(const BaseContextModel&) = delete;

    std::optional<VCModelParams> params;
    std::shared_ptr<TNZelvoExtensions::TNInspectorPageProtocol> page;
    TNZelvoExtensions::TNInspectorNodes nodes;
    /// The context edits apply to: the record's, or the current data item's (none without a current item).
    std::shared_ptr<TNZelvoIL::Context> context;
    /// Always the element instance's own context; visibility rules and group state are read here.
    std::shared_ptr<TNZelvoIL::Context> groupContext;
    AsyncHook asyncHook;
    std::shared_ptr<TNZelvoIL::DataCollection> dataCollection;
    Platform::AnyCancellable dataCollectionItemSub;

    /// Stores a new context (the current data item's).
    virtual void updateContext(std::shared_ptr<TNZelvoIL::Context> context);

protected:
    explicit BaseContextModel(const VCModelParams& params);
    /// The steps of initialisation that need the shared object (subscriptions holding it weakly, virtual
    /// calls). Overrides call their base first.
    virtual void setUp();

    template <class T>
    std::weak_ptr<T> weakSelf()
    {
        return std::weak_ptr<T>(std::static_pointer_cast<T>(shared_from_this()));
    }

    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
};

/// Makes a model and runs its initialisation.
template <class T, class... Args>
std::shared_ptr<T> makeModel(Args&&... args)
{
    std::shared_ptr<T> model(new T(std::forward<Args>(args)...));
    static_cast<BaseContextModel&>(*model).setUp();
    return model;
}

}
