/*
 * Connects a property row to the handlers for its global override and its responsive values. Their
 * change reports both end in handlersReportedChange, and hover is passed on under the property's
 * name.
 */
#include "TNZelvoInspector/KindContextModel.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNElement/PropertyProtocols.h>

namespace TNZelvoInspector {

std::string KindContextModel::title() const { return property->title().value_or(""); }

void KindContextModel::setUpHandlers(std::string name)
{
    propertyName_ = std::move(name);
    // The model keeps both handlers, so callbacks holding it strongly would form a cycle.
    auto weak = weakSelf<KindContextModel>();
    auto report = [weak] {
        if (auto self = weak.lock())
            self->handlersReportedChange();
    };
    // Needs params to be set.
    overrideHandler = GlobalOverrideHandler::make(*params, propertyName_, title());
    overrideHandler->valueChanged = report;
    responsiveHandler = ResponsivePropertyHandler::make(*params, propertyName_, title());
    responsiveHandler->enabled = property->responsive();
    responsiveHandler->valueChanged = report;
    responsiveHandler->updateHoverState = [weak](bool hovering) {
        auto self = weak.lock();
        if (self && self->updateHoverState)
            self->updateHoverState(self->propertyName_, hovering);
    };
}

}
