#pragma once

#include "TNZelvoInspector/BaseContextModel.h"
#include "TNZelvoInspector/Forward.h"

#include <TNZelvoExtensions/TNResponsiveAppearancePublishers.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoInspector {

/// The base of every property model: the property, its enabled state (announced on `enabledChanged`), its
/// modified state (sent on `isModifiedChanged` through the main executor), its visibility and its reset.
class ItemContextModel : public BaseContextModel {
public:
    std::shared_ptr<const TNElement::TNElementPropertyProtocol> property;
    std::shared_ptr<TNZelvoIL::Context> defaultContext;
    std::shared_ptr<TNTailwind::ZelvoTheme> theme;
    std::optional<TNZelvoExtensions::TNResponsiveAppearancePublishers> screenChangedPublisher;
    /// (context key, hovering); set by makeItemModel.
    std::function<void(const std::string&, bool)> updateHoverState;
    std::shared_ptr<GlobalOverrideHandler> overrideHandler;
    std::shared_ptr<ResponsivePropertyHandler> responsiveHandler;
    /// The prefixes of the last visibility test.
    std::vector<std::string> currentScreenPrefixes;
    /// Whether the property now differs from its default; delivered on the main executor.
    Platform::PassthroughSubject<bool> isModifiedChanged;
    /// The enabled state may have changed.
    Platform::PassthroughSubject<void> enabledChanged;
    std::optional<std::string> groupPropertyName;
    std::vector<Platform::AnyCancellable> subs;
    std::vector<Platform::AnyCancellable> propertyChangeSubs;

    /// False for a data collection's item while several nodes are selected, and without a context; otherwise
    /// the property's enable rule at the current prefixes.
    virtual bool enabled() const;

    bool isVisible(const std::vector<std::string>& prefixes) override;
    std::vector<std::string> visibilityPropertyNames() const override;

    virtual void observeModifiedState();
    virtual void observeEnableRule();
    /// Runs after every change of the enabled state; kinds pass it on to their sub-models.
    virtual void enabledStateDidChange() { }
    /// Sends the default context's values of every key of the property to the page.
    virtual void resetToDefault();

    void updateContext(std::shared_ptr<TNZelvoIL::Context> context) override;

protected:
    explicit ItemContextModel(const VCModelParams& params);
    void setUp() override;

private:
    void announceEnabled();
};

}
