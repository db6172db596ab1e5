/*
 * Backs a link row: it reads the link from the bound context by property name, and sends a picked
 * or cleared one to the page as a committed edit. setUp must run before the rest, since it fills
 * the property name that reads, writes and subscriptions share. With a data collection,
 * updateContext also keeps the current item's identifier, so that a write names the item being
 * shown. valueDidChange tells the view to read again after a write, a rebind or a change in the
 * context.
 */
#include "TNZelvoInspector/LinkContextModel.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/DataCollection.h>

#include <cassert>

namespace TNZelvoInspector {

void LinkContextModel::setUp()
{
    // The name and the collection identifier are filled before the base set-up runs, because that
    // can reach updateContext, which subscribes by propertyName_.
    auto kind = property->link();
    assert(kind && "a link row is made for a link property only");
    propertyName_ = kind->propertyName();
    if (dataCollection)
        dataCollectionId = dataCollection->identifier;
    // The base binds the record's context, or the collection's current item through updateContext.
    ItemContextModel::setUp();
    overrideHandler = GlobalOverrideHandler::make(*params, propertyName_, title());
    overrideHandler->valueChanged = [weak = weakSelf<LinkContextModel>()] {
        if (auto self = weak.lock())
            self->valueDidChange.send();
    };
    // Without a collection, this call adds the subscription to the record's context; a null
    // context is ignored there.
    if (!dataCollection)
        updateContext(context);
}

double LinkContextModel::height(double) const
{
    auto kind = property->link();
    return kind && kind->subtitle() ? 30 : 16;
}

std::string LinkContextModel::title() const { return property->title().value_or(""); }

std::optional<std::string> LinkContextModel::subtitle() const
{
    auto kind = property->link();
    return kind ? kind->subtitle() : std::nullopt;
}

std::optional<TNZelvoExtensions::TNLinkInfo> LinkContextModel::currentLink() const
{
    if (!context)
        return std::nullopt;
    return context->value<TNZelvoExtensions::TNLinkInfo>(propertyName_);
}

std::string LinkContextModel::value() const
{
    // The prompt stands in for a missing context, a missing callback and a callback that has no
    // description to give.
    if (context && callbacks.linkDescription) {
        if (auto description = callbacks.linkDescription(currentLink()))
            return *description;
    }
    return "Choose Link\u2026";
}

void LinkContextModel::showLink()
{
    if (!callbacks.showLinkPanel)
        return;
    // The panel's completion holds the model strongly, so a link chosen after the row is gone
    // still has a model to write it.
    auto self = std::static_pointer_cast<LinkContextModel>(shared_from_this());
    callbacks.showLinkPanel(currentLink(), [self](const std::optional<TNZelvoExtensions::TNLinkInfo>& link) { self->write(link); });
}

void LinkContextModel::removeLink() { write(std::nullopt); }

void LinkContextModel::write(const std::optional<TNZelvoExtensions::TNLinkInfo>& link)
{
    if (page) {
        // An empty value is what tells the page that the link was removed.
        std::optional<TNZelvoIL::ContextValue> value;
        if (link)
            value = TNZelvoIL::ContextValue::link(*link);
        page->updateProperty(value, propertyName_, title(), nodes, dataCollectionId, dataCollectionItemId,
            TNZelvoExtensions::EditPhase::committed);
    }
    valueDidChange.send();
}

void LinkContextModel::updateContext(std::shared_ptr<TNZelvoIL::Context> newContext)
{
    if (dataCollection) {
        // The identifier follows the collection even when no context comes with the call; with no
        // current item it is cleared.
        const auto& item = dataCollection->currentItem();
        dataCollectionItemId = item ? std::optional(item->identifier) : std::nullopt;
    }
    // Without a context the earlier binding stays.
    if (!newContext)
        return;
    ItemContextModel::updateContext(newContext);
    contextValueChangedSub = context->valueChangedPublisher(propertyName_).sink([weak = weakSelf<LinkContextModel>()](const auto&) {
        if (auto self = weak.lock())
            self->valueDidChange.send();
    });
    valueDidChange.send();
}

}
