/*
 * Holds what an inspector model needs from its parameter record and keeps its context in step with
 * the current item of a data collection, if the record has one. The constructor only copies; setUp
 * subscribes and then routes the first binding through updateContext.
 */
#include "TNZelvoInspector/BaseContextModel.h"

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/DataCollection.h>

namespace TNZelvoInspector {

BaseContextModel::BaseContextModel(const VCModelParams& record)
    : params(record)
    , page(record.page)
    , nodes(record.nodes)
    , context(record.context)
    , groupContext(record.context)
    , asyncHook(record.asyncHook)
    , dataCollection(record.dataCollection)
{
}

BaseContextModel::~BaseContextModel() = default;

void BaseContextModel::setUp()
{
    if (!dataCollection)
        return;
    // The weak capture keeps the stored subscription from holding the model alive.
    dataCollectionItemSub = dataCollection->currentItemPublisher.sink(
        [weak = weakSelf<BaseContextModel>()](const std::shared_ptr<TNZelvoIL::DataItem>& item) {
            if (auto self = weak.lock())
                self->updateContext(item ? item->context : nullptr);
        });
    // Applied by hand so the binding does not wait for the next change.
    const auto& current = dataCollection->currentItem();
    updateContext(current ? current->context : nullptr);
}

void BaseContextModel::updateContext(std::shared_ptr<TNZelvoIL::Context> newContext)
{
    context = std::move(newContext);
}

}
