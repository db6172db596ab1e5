#pragma once

#include "TNZelvoInspector/InspectorHookAppKit.h"

#include <TNElement/Forward.h>
#include "TNZelvoInspector/Forward.h"
#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoExtensions/TNResponsiveAppearancePublishers.h>
#include <TNZelvoIL/Forward.h>

#include <memory>
#include <optional>
#include <string>

namespace TNTailwind {
class ZelvoTheme;
}

namespace TNZelvoInspector {

/// What every row model is made from. Item rows always carry a property, a theme and the screen publishers;
/// group headers carry no property.
struct VCModelParams {
    std::shared_ptr<TNZelvoExtensions::TNInspectorPageProtocol> page;
    TNZelvoExtensions::TNInspectorNodes nodes;
    std::shared_ptr<TNZelvoIL::Context> context;
    std::shared_ptr<TNZelvoIL::Context> defaultContext;
    std::shared_ptr<const TNElement::TNElementPropertyProtocol> property;
    /// The group's state key; "" for group headers.
    std::string group;
    Hook hook = defaultHook();
    AsyncHook asyncHook = defaultAsyncHook();
    std::shared_ptr<TNTailwind::ZelvoTheme> theme;
    std::optional<TNZelvoExtensions::TNResponsiveAppearancePublishers> screenChangedPublisher;
    /// Set for the properties of a data collection's items.
    std::shared_ptr<TNZelvoIL::DataCollection> dataCollection;
};

}
