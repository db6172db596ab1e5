/*
 * Backs a multi-line text row whose text lives in a ResponsivePropertyHandler. Reads and writes go
 * through the handler's current prefix, so the row shows and edits the value that applies to the
 * current screen. setUp must run first, because value and setValue dereference the handler it
 * makes.
 */
#include "TNZelvoInspector/MultiContextModel.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>

#include <cassert>

namespace TNZelvoInspector {

void MultiContextModel::setUp()
{
    ItemContextModel::setUp();
    auto kind = property->multi();
    assert(kind && "a multi-line row is made for a multi property only");
    propertyName_ = kind->propertyName();
    size_ = kind->size();
    // The handlers belong to the model, so their callbacks hold it weakly; a strong pointer would
    // form a cycle.
    auto weak = weakSelf<MultiContextModel>();
    auto announce = [weak] {
        if (auto self = weak.lock())
            self->valueDidChange.send();
    };
    overrideHandler = GlobalOverrideHandler::make(*params, propertyName_, title());
    overrideHandler->valueChanged = announce;
    responsiveHandler = ResponsivePropertyHandler::make(*params, propertyName_, title());
    // Lets text stored as a plain string show up as the base value while no responsive value
    // exists.
    responsiveHandler->migrateStringValues = true;
    responsiveHandler->enabled = property->responsive();
    responsiveHandler->valueChanged = announce;
    responsiveHandler->updateHoverState = [weak](bool hovering) {
        auto self = weak.lock();
        if (self && self->updateHoverState)
            self->updateHoverState(self->propertyName_, hovering);
    };
}

// The height depends on the line count alone, not on the width passed in.
double MultiContextModel::height(double) const { return double(size_ * rowHeight); }
std::string MultiContextModel::title() const { return property->title().value_or(""); }
std::int64_t MultiContextModel::size() const { return size_; }
std::string MultiContextModel::value() const { return responsiveHandler->stringValue(responsiveHandler->prefix); }

void MultiContextModel::setValue(std::string value, TNZelvoExtensions::EditPhase phase)
{
    responsiveHandler->setString(responsiveHandler->prefix, std::move(value), phase);
}

}
