/*
 * Gives a property row its enabled, visible and modified state and writes its defaults back
 * through the page. The property supplies the rules and the names they depend on, and the context
 * supplies the values. Subscriptions to those names announce changes, and isVisible leaves behind
 * the prefixes that enabled then uses.
 */
#include "TNZelvoInspector/ItemContextModel.h"

#include "MainDelivery.h"
#include "TNZelvoInspector/ModificationTest.h"

#include <TNElement/PropertyProtocols.h>
#include <TNZelvoIL/Context.h>

namespace TNZelvoInspector {

ItemContextModel::ItemContextModel(const VCModelParams& record)
    : BaseContextModel(record)
    , property(record.property)
    , defaultContext(record.defaultContext)
    , theme(record.theme)
    , screenChangedPublisher(record.screenChangedPublisher)
{
    // Item rows always carry a property, a theme and the screen publishers: the inspector guarantees them.
    assert(property && theme && screenChangedPublisher);
}

void ItemContextModel::setUp()
{
    BaseContextModel::setUp();
    observeEnableRule();
    observeModifiedState();
}

bool ItemContextModel::enabled() const
{
    // A collection item is editable for one node only: with two nodes selected the row is disabled
    // whatever its rule says.
    if (dataCollection && nodes.size() > 1)
        return false;
    if (!context)
        return false;
    return property->isEnabled(*context, currentScreenPrefixes);
}

// The prefixes are stored even if the row turns out hidden. A missing group value counts as open;
// only a stored false hides the row. groupContext must be set.
bool ItemContextModel::isVisible(const std::vector<std::string>& prefixes)
{
    currentScreenPrefixes = prefixes;
    if (groupPropertyName) {
        if (auto state = groupContext->value<std::optional<TNZelvoIL::ContextValue>>(*groupPropertyName); state && !state->boolValue())
            return false;
    }
    return property->isVisible(*groupContext, prefixes);
}

std::vector<std::string> ItemContextModel::visibilityPropertyNames() const
{
    return property->visiblePropertyNames();
}

void ItemContextModel::announceEnabled()
{
    enabledChanged.send();
    enabledStateDidChange();
}

void ItemContextModel::observeEnableRule()
{
    // Clearing first prevents double announcements on a second call, and leaves no subscriptions
    // when the context is null.
    subs.clear();
    if (!context)
        return;
    auto weak = weakSelf<ItemContextModel>();
    for (const auto& name : property->enablePropertyNames()) {
        subs.push_back(context->valueChangedPublisher(name).sink([weak](const TNZelvoIL::Context::ValueChange&) {
            if (auto self = weak.lock())
                self->announceEnabled();
        }));
    }
}

void ItemContextModel::observeModifiedState()
{
    if (!context)
        return;
    std::vector<Platform::AnyCancellable> newSubs;
    auto weak = weakSelf<ItemContextModel>();
    for (const auto& name : propertyNames(*property)) {
        newSubs.push_back(context->valueChangedPublisher(name).sink([weak](const TNZelvoIL::Context::ValueChange&) {
            // The model may be gone by the time this runs, so it is looked up here. The comparison
            // reads the values current at delivery.
            deliverOnMain([weak] {
                auto self = weak.lock();
                if (!self)
                    return;
                assertOnMainThread();
                // Without a context or its defaults the row counts as unmodified.
                bool modified = self->context && self->defaultContext
                    && isPropertyModified(*self->context, *self->defaultContext, *self->property);
                self->isModifiedChanged.send(modified);
            });
        }));
    }
    propertyChangeSubs = std::move(newSubs);
}

void ItemContextModel::resetToDefault()
{
    if (!defaultContext || !page)
        return;
    const std::string title = property->title().value_or("");
    for (const auto& name : propertyNames(*property)) {
        // A name without a default is passed as nullopt.
        page->updateProperty(defaultContext->value<std::optional<TNZelvoIL::ContextValue>>(name), name, title, nodes, std::nullopt,
            std::nullopt, TNZelvoExtensions::EditPhase::committed);
    }
}

void ItemContextModel::updateContext(std::shared_ptr<TNZelvoIL::Context> newContext)
{
    BaseContextModel::updateContext(std::move(newContext));
    // The enable rule's subscriptions came from the old context. The announcement follows because
    // the new one may give another answer.
    observeEnableRule();
    announceEnabled();
}

}
