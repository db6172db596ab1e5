#pragma once

#include "TNZelvoInspector/Forward.h"
#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <Platform/Cancellable.h>
#include <Platform/PassthroughSubject.h>
#include <TNZelvoExtensions/TNInspectorProtocols.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TNZelvoInspector {

/// One sub-item of a list row (a button, a text field, a number field, a colour well): its own context key, its
/// handlers and its enabled state. The list model makes and owns it; its closures hold it weakly.
/// Main thread only.
class SubContextModel : public std::enable_shared_from_this<SubContextModel> {
public:
    virtual ~SubContextModel();
    SubContextModel(const SubContextModel&) = delete;
    SubContextModel& operator=(const SubContextModel&) = delete;

    TNZelvoExtensions::TNInspectorNodes nodes;
    std::shared_ptr<TNZelvoIL::Context> context;
    /// (context key, hovering); set by the list model.
    std::function<void(const std::string&, bool)> updateHoverState;
    /// None for colours, which are not responsive.
    std::shared_ptr<ResponsivePropertyHandler> responsiveHandler;
    /// None for colours and for a checkbox or switch that controls a global override.
    std::shared_ptr<GlobalOverrideHandler> overrideHandler;
    std::vector<Platform::AnyCancellable> subs;

    /// The context key the sub-item edits.
    virtual std::string propertyName() const = 0;
    /// The sub-item's subtitle, "" when it has none.
    virtual std::string subtitle() const = 0;

    bool enabled() const { return enabled_; }
    /// Announced on enabledDidChange when it changes.
    void setEnabled(bool enabled);

    /// The shown value may have changed (the context, a handler or the override reported it).
    Platform::PassthroughSubject<void> valueDidChange;
    Platform::PassthroughSubject<bool> enabledDidChange;

protected:
    SubContextModel() = default;
    /// Follows the record's context for the key; with `responsive` makes the responsive handler (bound and
    /// following the screen), with `globalOverride` the override handler; both announce valueDidChange.
    enum class Handlers { none, responsive, responsiveAndOverride };
    void setUp(const VCModelParams& params, const std::string& handlerTitle, Handlers handlers,
        ControlsGlobalOverride controls = ControlsGlobalOverride::no);

private:
    bool enabled_ = true;
};

/// A list row's model: its sub-models, the responsive and global toggles of the label clicks, and the enabled
/// state passed down.
class ListContextModelBase {
public:
    virtual ~ListContextModelBase() = default;
    /// The sub-models, made on first read.
    virtual std::vector<std::shared_ptr<SubContextModel>> subModels() = 0;
    /// The property's title, "" when it has none.
    virtual std::string title() const = 0;
};

/// Each sub-model's own per-screen value toggles, on a screen with a prefix and a responsive property only;
/// `alreadyToggled` (the handler the label switched itself) is skipped.
void toggleResponsiveOverrides(ListContextModelBase& list, const ResponsivePropertyHandler* alreadyToggled = nullptr);
/// Each sub-model with an override handler switches its global override; `alreadyToggled` is skipped.
void toggleGlobalOverrides(ListContextModelBase& list, const GlobalOverrideHandler* alreadyToggled = nullptr);
/// Every sub-model takes `enabled`.
void passEnabled(ListContextModelBase& list, bool enabled);

}
