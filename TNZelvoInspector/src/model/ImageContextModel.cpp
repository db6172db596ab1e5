/*
 * Models an image row whose value is a resource id held in a context property. Dropped files and
 * URLs go to host callbacks, which hand back an id through storeCompletion; write then sends it to
 * the page and signals the change. With a data collection, the row follows the current item and
 * tags its writes with the collection and item ids.
 */
#include "TNZelvoInspector/ImageContextModel.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/DataCollection.h>

#include <cassert>

namespace TNZelvoInspector {

namespace {

// Gives getImage a finished task to return, so it need not be a coroutine.
Platform::Task<std::optional<Platform::Image>> noImage() { co_return std::nullopt; }

}

void ImageContextModel::setUp()
{
    auto kind = property->resource();
    assert(kind && "an image row is made for a resource property only");
    // Needed before the base setUp, because updateContext subscribes under this name.
    propertyName_ = kind->propertyName();
    if (dataCollection) {
        dataCollectionId = dataCollection->identifier;
        // Bound to the collection's current item only: without one there is no id to show.
        context = nullptr;
    }
    // The base binds the record's context, or the collection's current item through updateContext.
    ItemContextModel::setUp();
    overrideHandler = GlobalOverrideHandler::make(*params, propertyName_, title());
    // The model holds this handler, so a strong capture would keep both alive.
    overrideHandler->valueChanged = [weak = weakSelf<ImageContextModel>()] {
        if (auto self = weak.lock())
            self->resourceChangedPublisher.send();
    };
    // With a collection, the base setUp has already called updateContext. Without one it does not,
    // so this call creates the subscription to value changes.
    if (!dataCollection)
        updateContext(context);
}

std::string ImageContextModel::title() const { return property->title().value_or(""); }

std::optional<std::string> ImageContextModel::resourceId() const
{
    if (!context)
        return std::nullopt;
    return context->value<std::string>(propertyName_);
}

std::optional<Platform::Image> ImageContextModel::value() const
{
    if (!context || !callbacks.imageForId)
        return std::nullopt;
    return callbacks.imageForId(context->value<std::string>(propertyName_));
}

Platform::Task<std::optional<Platform::Image>> ImageContextModel::getImage(std::optional<std::string> id) const
{
    // Not a coroutine itself: the task must not refer to the model once it runs.
    if (!id || !callbacks.asyncImageForId)
        return noImage();
    return callbacks.asyncImageForId(std::move(*id));
}

ResourceCompletion ImageContextModel::storeCompletion()
{
    // The strong reference is deliberate here: the host may answer late, and the model must still
    // exist to store the id. An answer without an id leaves the property as it is.
    auto self = std::static_pointer_cast<ImageContextModel>(shared_from_this());
    return [self](const std::optional<std::string>& id) {
        if (id)
            self->write(*id);
    };
}

void ImageContextModel::acceptImage(const Platform::URL& url)
{
    if (callbacks.acceptURL)
        callbacks.acceptURL(url, storeCompletion());
}

void ImageContextModel::acceptFilePromise(const std::vector<FilePromiseHandle>& items)
{
    for (const auto& item : items) {
        if (callbacks.acceptFilePromise)
            callbacks.acceptFilePromise(item, storeCompletion());
    }
}

void ImageContextModel::acceptURLs(const std::vector<Platform::URL>& urls)
{
    // Each URL gets its own completion, but they all write the same property, so the id delivered
    // last is the one that stays.
    for (const auto& url : urls) {
        if (callbacks.acceptURL)
            callbacks.acceptURL(url, storeCompletion());
    }
}

void ImageContextModel::setResourceId(const std::string& id)
{
    // An empty id clears the image. There is no resource to ensure, so it skips the host and is
    // written at once.
    if (id.empty()) {
        write(id);
        return;
    }
    if (callbacks.ensureResourceExistsInProject)
        callbacks.ensureResourceExistsInProject(id, storeCompletion());
}

void ImageContextModel::write(const std::string& id)
{
    if (page) {
        // Outside a collection both ids are empty and the edit addresses the nodes' own property.
        page->updateProperty(TNZelvoIL::ContextValue::string(id), propertyName_, title(), nodes, dataCollectionId, dataCollectionItemId,
            TNZelvoExtensions::EditPhase::committed);
    }
    resourceChangedPublisher.send();
}

void ImageContextModel::updateContext(std::shared_ptr<TNZelvoIL::Context> newContext)
{
    // Done before the null check, so the item id is also cleared when the collection has no
    // current item.
    if (dataCollection) {
        const auto& item = dataCollection->currentItem();
        dataCollectionItemId = item ? std::optional(item->identifier) : std::nullopt;
    }
    // Without a context the earlier binding stays.
    if (!newContext)
        return;
    // Must come before the subscription, which reads the context member that this call replaces.
    ItemContextModel::updateContext(newContext);
    // Assigning here drops the subscription to the previous context, so its later changes no
    // longer reach this row.
    contextValueChangedSub = context->valueChangedPublisher(propertyName_).sink([weak = weakSelf<ImageContextModel>()](const auto&) {
        if (auto self = weak.lock())
            self->resourceChangedPublisher.send();
    });
    // The new context may hold a different id, so listeners are told even though no value was
    // written.
    resourceChangedPublisher.send();
}

}
