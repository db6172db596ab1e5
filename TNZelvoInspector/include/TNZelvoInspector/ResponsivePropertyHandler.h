#pragma once

#include "TNZelvoInspector/VCModelParams.h"

#include <Platform/Cancellable.h>
#include <Platform/CurrentValueSubject.h>
#include <Platform/PassthroughSubject.h>
#include <TNZelvoExtensions/Forward.h>
#include <TNZelvoIL/ResponsiveContextValue.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace TNTailwind {
class Screen;
}

namespace TNZelvoInspector {

/// Whether a handler works on a button's global-override value instead of the responsive value.
enum class ControlsGlobalOverride : bool { no, yes };

/// Reads and writes one context key for the screen being edited. The value is shown and edited under the
/// first of the screen's prefixes (widest first) that holds a value, else "base"; every write sends the whole
/// responsive value to the page, and the context's change notification brings the handler up to date.
///
/// A shared object used on the main thread; its subscriptions hold it weakly. Context and collection callbacks
/// run on the thread that publishes them.
class ResponsivePropertyHandler : public std::enable_shared_from_this<ResponsivePropertyHandler> {
    struct Key {
        explicit Key() = default;
    };

public:
    /// Binds the record's context (or the data collection's current item's) and follows the host's screen.
    static std::shared_ptr<ResponsivePropertyHandler> make(const VCModelParams& params, std::string propertyName,
        std::string title, ControlsGlobalOverride controlsGlobalOverride = ControlsGlobalOverride::no);

    explicit ResponsivePropertyHandler(Key) { }
    ResponsivePropertyHandler(const ResponsivePropertyHandler&) = delete;
    ResponsivePropertyHandler& operator=(const ResponsivePropertyHandler&) = delete;

    std::shared_ptr<TNZelvoExtensions::TNInspectorPageProtocol> page;
    TNZelvoExtensions::TNInspectorNodes nodes;
    std::shared_ptr<TNZelvoIL::Context> context;
    std::string propertyName;
    std::string title;
    std::string prefix = "base";
    std::shared_ptr<TNTailwind::ZelvoTheme> theme;
    /// None until the host names a screen the theme knows.
    std::shared_ptr<TNTailwind::Screen> screen;
    Platform::AnyCancellable responsiveScreenSub;
    Platform::AnyCancellable contextValueChangedSub;
    bool controlsGlobalOverride = false;
    std::optional<std::string> dataCollectionId;
    std::optional<std::string> dataCollectionItemId;
    Platform::AnyCancellable dataCollectionItemSub;
    AsyncHook asyncHook;
    /// The shown value may have changed.
    std::function<void()> valueChanged;
    std::function<void(bool)> updateHoverState;
    /// Whether per-screen values may be created: the property's responsive flag.
    bool enabled = true;
    /// Read a plain string stored under the key as the "base" entry.
    bool migrateStringValues = false;

    /// Whether the screen being edited has a value of its own; true at construction.
    bool hasResponsiveValue() const { return hasResponsiveValue_.value(); }
    void setHasResponsiveValue(bool value) { hasResponsiveValue_.send(value); }
    /// The current state, then every assignment.
    Platform::AnyPublisher<bool> hasResponsiveValuePublisher() const { return hasResponsiveValue_.eraseToAnyPublisher(); }

    /// The key's responsive value as it is now (empty without a context).
    TNZelvoIL::ResponsiveContextValue responsiveValue() const;

    void bindContext(std::shared_ptr<TNZelvoIL::Context> context);
    /// Recomputes the prefix and hasResponsiveValue (published first).
    void updatePrefix();
    /// Gives the screen being edited its own value, copied from the one it inherits.
    void createOverride();
    /// Removes the screen's own value.
    void removeOverride();
    void toggleResponsiveOverride();

    // Reads at a prefix. In the global-override mode the Bool is the first node's value (false without nodes).
    bool boolValue(const std::string& key) const;
    float floatValue(const std::string& key) const;
    std::string stringValue(const std::string& key) const;
    TNZelvoExtensions::TNThemeSpacingValue spacingValue(const std::string& key) const;
    TNZelvoExtensions::TNThemeShadowValue shadowValue(const std::string& key) const;
    TNZelvoExtensions::TNThemeBorderWidthValue borderWidthValue(const std::string& key) const;
    TNZelvoExtensions::TNThemeBorderRadiusValue borderRadiusValue(const std::string& key) const;

    // Writes at a prefix: the whole responsive value goes to the page (nothing without one). In the
    // global-override mode a Bool goes to updateGlobalOverrideProperty instead.
    void setBool(const std::string& key, bool value, TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    void setFloat(const std::string& key, float value, TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    void setString(const std::string& key, std::string value,
        TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    void setSpacing(const std::string& key, TNZelvoExtensions::TNThemeSpacingValue value,
        TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    void setShadow(const std::string& key, TNZelvoExtensions::TNThemeShadowValue value,
        TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    void setBorderWidth(const std::string& key, TNZelvoExtensions::TNThemeBorderWidthValue value,
        TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    void setBorderRadius(const std::string& key, TNZelvoExtensions::TNThemeBorderRadiusValue value,
        TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);

private:
    void screenDidChange(const std::optional<std::string>& screenId);
    void dataItemDidChange(const std::shared_ptr<TNZelvoIL::DataItem>& item);
    void send(const TNZelvoIL::ResponsiveContextValue& value, TNZelvoExtensions::EditPhase phase) const;
    template <class F>
    void write(const std::string& key, TNZelvoExtensions::EditPhase phase, F&& store);

    Platform::CurrentValueSubject<bool> hasResponsiveValue_ { true };
};

/// The global-override state of one key in the bound context, and its switch through the page.
class GlobalOverrideHandler : public std::enable_shared_from_this<GlobalOverrideHandler> {
    struct Key {
        explicit Key() = default;
    };

public:
    /// Binds the record's context, or the data collection's current item's when there is one (and each later
    /// current item).
    static std::shared_ptr<GlobalOverrideHandler> make(const VCModelParams& params, std::string propertyName, std::string title);

    explicit GlobalOverrideHandler(Key) { }
    GlobalOverrideHandler(const GlobalOverrideHandler&) = delete;
    GlobalOverrideHandler& operator=(const GlobalOverrideHandler&) = delete;

    std::shared_ptr<TNZelvoExtensions::TNInspectorPageProtocol> page;
    TNZelvoExtensions::TNInspectorNodes nodes;
    std::shared_ptr<TNZelvoIL::Context> context;
    std::string propertyName;
    std::string title;
    AsyncHook asyncHook;
    /// The override state (true: overridden) after every change the bound context reports for the key.
    Platform::PassthroughSubject<bool> overrideChanged;
    /// Called after every switch.
    std::function<void()> valueChanged;
    Platform::AnyCancellable contextValueChangedSub;
    Platform::AnyCancellable dataCollectionItemSub;

    /// Whether the bound context overrides the key (false without one).
    bool isOverridden() const;
    void bindContext(std::shared_ptr<TNZelvoIL::Context> context);
    /// Asks the page to switch the override (on when there is no context), then calls valueChanged.
    void toggleGlobalOverride();
};

}
