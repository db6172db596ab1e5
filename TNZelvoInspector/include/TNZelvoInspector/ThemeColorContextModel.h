#pragma once

#include "TNZelvoInspector/ItemContextModel.h"

#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoIL/ContextValue.h>

#include <memory>
#include <optional>
#include <vector>
#include <string>

namespace TNTailwind {
class ColorStrip;
class ZelvoTheme;
}

namespace TNZelvoInspector {

/// The row of a theme colour property: one strip and shade per element instance (not responsive), with a dark
/// pair that the row edits while the page shows its dark appearance. Writes go to the host; the stored value
/// comes back through the context.
class ThemeColorContextModel final : public ItemContextModel {
public:
    std::string itemIdentifier() const override { return "ThemeColorVC"; }
    double height(double) const override { return 28; }

    /// The page shows its dark appearance.
    bool darkMode = false;
    /// The stored value (or none) after every change that can alter what the row shows.
    Platform::PassthroughSubject<std::optional<TNZelvoIL::ContextValue>> valueChangedPublisher;
    Platform::AnyCancellable contextValueChangedSub;
    Platform::AnyCancellable darkModeChangedSub;
    std::optional<std::string> dataCollectionId;
    std::optional<std::string> dataCollectionItemId;

    std::string title() const;
    const std::string& propertyName() const { return propertyName_; }
    /// The strip of the side the appearance uses; "" without a context.
    std::string stripId() const;
    /// The shade of that side; 500 without a context.
    TNZelvoExtensions::Brightness brightness() const;
    /// Both hand the new value to the host; nothing without a context or page.
    void setStripId(const std::string& stripId, TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    void setBrightness(TNZelvoExtensions::Brightness brightness, TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    /// The stored value; the default value when none is stored.
    TNZelvoExtensions::TNThemeColorValue storedValue() const;

    void updateContext(std::shared_ptr<TNZelvoIL::Context> context) override;

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;

private:
    void sendCurrentValue();
    void write(const TNZelvoExtensions::TNThemeColorValue& value, TNZelvoExtensions::EditPhase phase);
    std::string propertyName_;
};

}
