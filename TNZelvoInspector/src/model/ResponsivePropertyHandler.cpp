/*
 * Reads and writes a property's value per screen prefix, and switches overrides of it on and off.
 * ResponsivePropertyHandler follows a context, or a collection's current item, along with the
 * current screen, and updatePrefix picks the prefix whose value applies there. An edit reads the
 * whole responsive value, changes one entry and sends everything back through the page, so the
 * other prefixes keep theirs. GlobalOverrideHandler does the simpler job of tracking and flipping
 * one override flag. Both come from make, whose subscriptions hold the handler weakly and so don't
 * keep it alive.
 */
#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/DataCollection.h>

namespace TNZelvoInspector {

using TNZelvoExtensions::EditPhase;
using TNZelvoIL::ContextValue;
using TNZelvoIL::ResponsiveContextValue;

namespace {

// The entry used when no screen prefix applies; contextValuesEqual wraps plain values under the
// same key.
const std::string basePrefix = "base";

}

std::shared_ptr<ResponsivePropertyHandler> ResponsivePropertyHandler::make(const VCModelParams& params, std::string propertyName,
    std::string title, ControlsGlobalOverride controls)
{
    // The shared pointer has to exist before bindContext runs, because that takes weak_from_this
    // for its subscription.
    auto handler = std::make_shared<ResponsivePropertyHandler>(Key());
    handler->page = params.page;
    handler->nodes = params.nodes;
    handler->theme = params.theme;
    handler->asyncHook = params.asyncHook;
    handler->propertyName = std::move(propertyName);
    handler->title = std::move(title);
    // Known before the context is bound: it decides what the handler subscribes to.
    handler->controlsGlobalOverride = controls == ControlsGlobalOverride::yes;
    std::weak_ptr<ResponsivePropertyHandler> weak = handler;

    if (const auto& collection = params.dataCollection) {
        handler->dataCollectionId = collection->identifier;
        handler->dataCollectionItemSub = collection->currentItemPublisher.sink([weak](const std::shared_ptr<TNZelvoIL::DataItem>& item) {
            if (auto self = weak.lock())
                self->dataItemDidChange(item);
        });
        const auto& current = collection->currentItem();
        // The current item is bound here directly, so the first reads don't depend on the
        // collection changing its item.
        handler->bindContext(current ? current->context : nullptr);
        handler->dataCollectionItemId = current ? std::optional(current->identifier) : std::nullopt;
    } else {
        handler->bindContext(params.context);
    }

    // Subscribed last, so that a screen delivered during the subscription would already find the
    // context bound.
    if (params.screenChangedPublisher) {
        handler->responsiveScreenSub = params.screenChangedPublisher->screenId.sink([weak](const std::optional<std::string>& screenId) {
            if (auto self = weak.lock())
                self->screenDidChange(screenId);
        });
    }
    return handler;
}

ResponsiveContextValue ResponsivePropertyHandler::responsiveValue() const
{
    if (!context)
        return {};
    auto value = context->value<ResponsiveContextValue>(propertyName);
    // A plain string under the same name is lifted into the base entry: a stored "Hello" reads as
    // {base: "Hello"}. The context itself is untouched until the next edit sends the value in
    // responsive form.
    if (migrateStringValues && value.isEmpty())
        value.setString(basePrefix, context->value<std::string>(propertyName));
    return value;
}

void ResponsivePropertyHandler::bindContext(std::shared_ptr<TNZelvoIL::Context> newContext)
{
    context = std::move(newContext);
    // With no context, responsiveValue gives an empty value.
    if (!context)
        return; // the earlier subscription, if any, stays
    std::weak_ptr<ResponsivePropertyHandler> weak = weak_from_this();
    // In this mode the bool comes from the nodes and not from the responsive value, so the handler
    // listens for override changes and has no prefix to refresh.
    if (controlsGlobalOverride) {
        contextValueChangedSub = context->globalContainerOverrideChanged.sink([weak] {
            auto self = weak.lock();
            if (self && self->valueChanged)
                self->valueChanged();
        });
    } else {
        contextValueChangedSub = context->valueChangedPublisher(propertyName).sink([weak](const TNZelvoIL::Context::ValueChange&) {
            auto self = weak.lock();
            if (!self)
                return;
            // The prefix is refreshed before the callback, because listeners read the value
            // through it.
            self->updatePrefix();
            if (self->valueChanged)
                self->valueChanged();
        });
    }
}

void ResponsivePropertyHandler::screenDidChange(const std::optional<std::string>& screenId)
{
    // A screen is only set when there is a theme to look it up in; updatePrefix relies on this
    // when it uses the theme without a check.
    screen = screenId && theme ? theme->screen(*screenId) : nullptr;
    updatePrefix();
    if (valueChanged)
        valueChanged();
}

void ResponsivePropertyHandler::dataItemDidChange(const std::shared_ptr<TNZelvoIL::DataItem>& item)
{
    bindContext(item ? item->context : nullptr);
    if (valueChanged)
        valueChanged();
    dataCollectionItemId = item ? std::optional(item->identifier) : std::nullopt;
}

void ResponsivePropertyHandler::updatePrefix()
{
    // Without a screen the base value applies, and there is nothing that could count as an
    // override.
    if (!screen) {
        setHasResponsiveValue(false);
        prefix = basePrefix;
        return;
    }
    const auto prefixes = theme->responsivePrefixes(*screen);
    const auto value = responsiveValue();
    std::string chosen = basePrefix;
    // The theme's order is the order of preference, and the first prefix with a value wins. If it
    // lists lg, md, sm and only md has a value, md is chosen; if none has one, base stays.
    for (const auto& candidate : prefixes) {
        if (value.hasValueFor(candidate)) {
            chosen = candidate;
            break;
        }
    }
    // An override counts only when it sits on the first prefix of the list. In the example above,
    // md supplies the value but this is false, so an override for lg can still be created.
    setHasResponsiveValue(chosen != basePrefix && !prefixes.empty() && chosen == prefixes.front());
    prefix = std::move(chosen);
}

void ResponsivePropertyHandler::send(const ResponsiveContextValue& value, EditPhase phase) const
{
    if (page)
        page->updateProperty(ContextValue::responsive(value), propertyName, title, nodes, dataCollectionId, dataCollectionItemId, phase);
}

template <class F>
void ResponsivePropertyHandler::write(const std::string& key, EditPhase phase, F&& store)
{
    // The store callback edits a local copy; nothing changes in the context until send passes it
    // to the page. Without a page the edit is dropped.
    auto value = responsiveValue();
    store(value, key);
    send(value, phase);
}

void ResponsivePropertyHandler::createOverride()
{
    // An override that already exists is kept as it is, not overwritten with a fresh copy.
    if (!enabled || hasResponsiveValue())
        return;
    auto value = responsiveValue();
    const std::string target = screen ? screen->classPrefix.value() : basePrefix;
    // The new override starts as a copy of the value now shown. With md in use on an lg screen,
    // md's value is copied to lg, so creating the override changes nothing visible by itself.
    value.copyValueFrom(prefix, target);
    send(value, EditPhase::committed);
    // updatePrefix reads the context again, so it has to come after send; listeners are told last,
    // once the prefix is settled.
    updatePrefix();
    if (valueChanged)
        valueChanged();
    if (updateHoverState)
        updateHoverState(true);
}

void ResponsivePropertyHandler::removeOverride()
{
    if (!hasResponsiveValue())
        return;
    auto value = responsiveValue();
    // Only this screen's entry is cleared. The prefix then falls back to the next one in the
    // theme's list with a value, or to base.
    value.clearValueFor(screen ? screen->classPrefix.value() : basePrefix);
    send(value, EditPhase::committed);
    updatePrefix();
    if (valueChanged)
        valueChanged();
    if (updateHoverState)
        updateHoverState(true);
}

void ResponsivePropertyHandler::toggleResponsiveOverride()
{
    // A screen with an empty class prefix has no entry of its own, so there is nothing to toggle.
    if (!enabled || !screen || screen->classPrefix.value().empty())
        return;
    if (hasResponsiveValue())
        removeOverride();
    else
        createOverride();
}

bool ResponsivePropertyHandler::boolValue(const std::string& key) const
{
    // Here the key is ignored and the first node speaks for the whole selection; an empty
    // selection reads as false.
    if (controlsGlobalOverride)
        return !nodes.empty() && nodes.front()->globalOverrideValue(propertyName);
    return responsiveValue().boolValue(key);
}

float ResponsivePropertyHandler::floatValue(const std::string& key) const { return responsiveValue().floatValue(key); }
std::string ResponsivePropertyHandler::stringValue(const std::string& key) const { return responsiveValue().stringValue(key); }
TNZelvoExtensions::TNThemeSpacingValue ResponsivePropertyHandler::spacingValue(const std::string& key) const
{
    return responsiveValue().spacingValue(key);
}
TNZelvoExtensions::TNThemeShadowValue ResponsivePropertyHandler::shadowValue(const std::string& key) const
{
    return responsiveValue().shadowValue(key);
}
TNZelvoExtensions::TNThemeBorderWidthValue ResponsivePropertyHandler::borderWidthValue(const std::string& key) const
{
    return responsiveValue().borderWidthValue(key);
}
TNZelvoExtensions::TNThemeBorderRadiusValue ResponsivePropertyHandler::borderRadiusValue(const std::string& key) const
{
    return responsiveValue().borderRadiusValue(key);
}

void ResponsivePropertyHandler::setBool(const std::string& key, bool value, EditPhase phase)
{
    // The flag is written to the nodes as a global override, so neither the key nor the edit phase
    // plays a part.
    if (controlsGlobalOverride) {
        if (page)
            page->updateGlobalOverrideProperty(propertyName, value, title, nodes);
        return;
    }
    write(key, phase, [value](ResponsiveContextValue& v, const std::string& k) { v.setBool(k, value); });
}

void ResponsivePropertyHandler::setFloat(const std::string& key, float value, EditPhase phase)
{
    write(key, phase, [value](ResponsiveContextValue& v, const std::string& k) { v.setFloat(k, value); });
}

void ResponsivePropertyHandler::setString(const std::string& key, std::string value, EditPhase phase)
{
    // The value is captured by reference and moved out, which works because write calls the
    // callback exactly once and before it returns. The setters below rely on the same.
    write(key, phase, [&value](ResponsiveContextValue& v, const std::string& k) { v.setString(k, std::move(value)); });
}

void ResponsivePropertyHandler::setSpacing(const std::string& key, TNZelvoExtensions::TNThemeSpacingValue value, EditPhase phase)
{
    write(key, phase, [&value](ResponsiveContextValue& v, const std::string& k) { v.setSpacing(k, std::move(value)); });
}

void ResponsivePropertyHandler::setShadow(const std::string& key, TNZelvoExtensions::TNThemeShadowValue value, EditPhase phase)
{
    write(key, phase, [&value](ResponsiveContextValue& v, const std::string& k) { v.setShadow(k, std::move(value)); });
}

void ResponsivePropertyHandler::setBorderWidth(const std::string& key, TNZelvoExtensions::TNThemeBorderWidthValue value, EditPhase phase)
{
    write(key, phase, [&value](ResponsiveContextValue& v, const std::string& k) { v.setBorderWidth(k, std::move(value)); });
}

void ResponsivePropertyHandler::setBorderRadius(const std::string& key, TNZelvoExtensions::TNThemeBorderRadiusValue value, EditPhase phase)
{
    write(key, phase, [&value](ResponsiveContextValue& v, const std::string& k) { v.setBorderRadius(k, std::move(value)); });
}

// GlobalOverrideHandler

std::shared_ptr<GlobalOverrideHandler> GlobalOverrideHandler::make(const VCModelParams& params, std::string propertyName, std::string title)
{
    auto handler = std::make_shared<GlobalOverrideHandler>(Key());
    handler->page = params.page;
    handler->nodes = params.nodes;
    handler->asyncHook = params.asyncHook;
    handler->propertyName = std::move(propertyName);
    handler->title = std::move(title);
    if (const auto& collection = params.dataCollection) {
        std::weak_ptr<GlobalOverrideHandler> weak = handler;
        handler->dataCollectionItemSub = collection->currentItemPublisher.sink([weak](const std::shared_ptr<TNZelvoIL::DataItem>& item) {
            auto self = weak.lock();
            // A null item is ignored, so the last item's context stays bound, whereas the
            // responsive handler lets go of its context.
            if (self && item)
                self->bindContext(item->context);
        });
        // The current item's context is bound at once, as the responsive handler and the models do, so an
        // item's override shows before the current item first changes.
        if (const auto& current = collection->currentItem())
            handler->bindContext(current->context);
    } else {
        handler->bindContext(params.context);
    }
    return handler;
}

bool GlobalOverrideHandler::isOverridden() const
{
    // With no context bound, the property counts as not overridden.
    return context && context->hasOverriddenProperty(propertyName);
}

void GlobalOverrideHandler::bindContext(std::shared_ptr<TNZelvoIL::Context> newContext)
{
    context = std::move(newContext);
    if (!context) {
        // Dropping the subscription stops the previous context from reporting changes for a
        // handler that no longer shows it.
        contextValueChangedSub = {};
        return;
    }
    std::weak_ptr<GlobalOverrideHandler> weak = weak_from_this();
    // Changes made in the context go out through overrideChanged with the new flag; valueChanged
    // is left to toggleGlobalOverride.
    contextValueChangedSub = context->globalPropertyOverrideChangedPublisher(propertyName).sink([weak](bool overridden) {
        if (auto self = weak.lock())
            self->overrideChanged.send(overridden);
    });
}

void GlobalOverrideHandler::toggleGlobalOverride()
{
    // The new state is the opposite of what the context reports at this moment. The callback below
    // runs even when there is no page to take the change.
    if (page)
        page->setGlobalOverride(propertyName, !isOverridden(), title, nodes);
    if (valueChanged)
        valueChanged();
}

}
