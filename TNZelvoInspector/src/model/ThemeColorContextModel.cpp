/*
 * Edits a theme colour, a strip and a shade, with separate values for dark mode. Reads come from
 * the bound context, while writes go through the page for all selected nodes. setUp binds the
 * context and listens for dark mode; updateContext moves the row to another context, such as a
 * collection's new current item, and subscribes to it. Each of these sends the current value
 * through valueChangedPublisher, so the view can redraw from one signal.
 */
#include "TNZelvoInspector/ThemeColorContextModel.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoIL/Context.h>
#include <Platform/TextCase.h>
#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/ColorStrip.h>
#include <TNZelvoIL/DataCollection.h>

#include <cassert>

namespace TNZelvoInspector {

using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::TNThemeColorValue;

void ThemeColorContextModel::setUp()
{
    auto kind = property->themeColor();
    assert(kind && "a theme colour row is made for a theme colour property only");
    // Set before anything else because updateContext, which the base's setUp may call, subscribes
    // by this name.
    propertyName_ = kind->propertyName();
    if (dataCollection)
        dataCollectionId = dataCollection->identifier;
    // The base binds the record's context, or the collection's current item through updateContext.
    ItemContextModel::setUp();
    overrideHandler = GlobalOverrideHandler::make(*params, propertyName_, title());
    // An override change carries no colour, so an empty value is sent and listeners have to read
    // the model again.
    overrideHandler->valueChanged = [weak = weakSelf<ThemeColorContextModel>()] {
        if (auto self = weak.lock())
            self->valueChangedPublisher.send(std::nullopt);
    };
    if (screenChangedPublisher) {
        darkModeChangedSub = screenChangedPublisher->darkMode.sink([weak = weakSelf<ThemeColorContextModel>()](bool dark) {
            auto self = weak.lock();
            if (!self)
                return;
            // The stored value is the same, but stripId and brightness now answer for the other
            // mode, hence the send.
            self->darkMode = dark;
            self->sendCurrentValue();
        });
    }
    // With a collection, the base has already gone through updateContext. Without one, this call
    // makes the subscription and sends the first value.
    if (!dataCollection)
        updateContext(context);
}

std::string ThemeColorContextModel::title() const { return property->title().value_or(""); }

TNThemeColorValue ThemeColorContextModel::storedValue() const
{
    return context ? context->value<TNThemeColorValue>(propertyName_) : TNThemeColorValue();
}

// Dark mode without a dark strip shows the light one. brightness falls back in the same way, each
// on its own, so a dark strip may be paired with the light shade.
std::string ThemeColorContextModel::stripId() const
{
    if (!context)
        return "";
    const auto value = storedValue();
    return darkMode ? value.darkColorStripId.value_or(value.colorStripId) : value.colorStripId;
}

Brightness ThemeColorContextModel::brightness() const
{
    if (!context)
        return Brightness::fiveHunred;
    const auto value = storedValue();
    return darkMode ? value.darkShade.value_or(value.shade) : value.shade;
}

void ThemeColorContextModel::setStripId(const std::string& stripId, TNZelvoExtensions::EditPhase phase)
{
    if (!context)
        return;
    auto value = storedValue();
    if (darkMode) {
        value.darkColorStripId = stripId;
        // Fixes the dark shade at what is shown now. If it stayed empty, a later change of the
        // light shade would move the dark side too. With light shade 500 and no dark shade,
        // choosing a dark strip stores 500 for dark as well.
        value.darkShade = value.darkShade.value_or(value.shade);
    } else {
        value.colorStripId = stripId;
    }
    write(value, phase);
}

void ThemeColorContextModel::setBrightness(Brightness brightness, TNZelvoExtensions::EditPhase phase)
{
    if (!context)
        return;
    auto value = storedValue();
    if (!darkMode) {
        value.shade = brightness;
    } else {
        // Without a dark strip the dark side starts as the light strip.
        if (!value.darkColorStripId)
            value.darkColorStripId = value.colorStripId;
        value.darkShade = brightness;
    }
    write(value, phase);
}

// Needs a page and does nothing without one. The whole colour value is sent, not just the changed
// part, along with the collection and item ids, so that the edit reaches the item this row is
// bound to.
void ThemeColorContextModel::write(const TNThemeColorValue& value, TNZelvoExtensions::EditPhase phase)
{
    if (!page)
        return;
    page->updateProperty(TNZelvoIL::ContextValue::themeColor(value), propertyName_, title(), nodes, dataCollectionId, dataCollectionItemId, phase);
}

void ThemeColorContextModel::sendCurrentValue()
{
    // Asks for an optional, so a key that is not stored is sent as empty instead of as a default
    // colour.
    if (context)
        valueChangedPublisher.send(context->value<std::optional<TNZelvoIL::ContextValue>>(propertyName_));
}

void ThemeColorContextModel::updateContext(std::shared_ptr<TNZelvoIL::Context> newContext)
{
    // Refreshed before the context is switched, so that a write made in response to the new value
    // names the new item. A collection without a current item clears the id.
    if (dataCollection) {
        const auto& item = dataCollection->currentItem();
        dataCollectionItemId = item ? std::optional(item->identifier) : std::nullopt;
    }
    ItemContextModel::updateContext(newContext);
    if (!newContext)
        return;
    // Follows the context it edits: the collection's current item's, not only the element's.
    contextValueChangedSub = context->valueChangedPublisher(propertyName_).sink([weak = weakSelf<ThemeColorContextModel>()](const auto& change) {
        if (auto self = weak.lock())
            self->valueChangedPublisher.send(change.value);
    });
    // The subscription reports later changes only, so the new context's present value is sent by
    // hand.
    sendCurrentValue();
}

}
