#pragma once

#include "TNZelvoInspector/ItemContextModel.h"

#include <Platform/PassthroughSubject.h>

#include <string>

namespace TNZelvoInspector {

/// The base of the kinds that edit one key of their payload through one responsive and one override handler
/// (select, segmented, slider, and the single spacing value): the handlers follow the record's context or the
/// data collection's current item and the host's screen; their reports reach `handlersReportedChange`.
class KindContextModel : public ItemContextModel {
public:
    /// The property's title, "" without one.
    std::string title() const;
    /// The payload's key.
    const std::string& propertyName() const { return propertyName_; }
    /// The shown value may have changed.
    Platform::PassthroughSubject<void> valueDidChange;

protected:
    using ItemContextModel::ItemContextModel;
    /// Makes the handlers for `propertyName`: the override handler, then the responsive handler (enabled by
    /// the property's responsive flag, hover reports through updateHoverState). Callbacks hold the model weakly.
    void setUpHandlers(std::string propertyName);
    /// What a report of either handler does; announcing the value unless a kind says otherwise.
    virtual void handlersReportedChange() { valueDidChange.send(); }

private:
    std::string propertyName_;
};

}
