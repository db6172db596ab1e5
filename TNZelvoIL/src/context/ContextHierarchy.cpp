#include "TNZelvoIL/Context.h"

#include <Platform/Diagnostics.h>
#include <cstdio>

namespace TNZelvoIL {

std::shared_ptr<Context> Context::parentContext() const
{
    return accessQueue_.read([&] { return parentContext_.lock(); });
}

bool Context::chainContains(const Context* context) const
{
    for (auto current = std::const_pointer_cast<Context>(shared_from_this()); current; current = current->parentContext()) {
        if (current.get() == context)
            return true;
    }
    return false;
}

void Context::setParentContext(const std::shared_ptr<Context>& parent)
{
    // A cycle would send every fallback read and redirected write round the chain for ever.
    if (parent && parent->chainContains(this)) {
        Platform::printLine("Context " + id + ": refusing parent " + parent->id + ", which would make the chain a cycle");
        return;
    }
    accessQueue_.write([&] {
        parentContext_ = parent;
        noteValuesChanged(); // what the chain reads may differ now
    });
    subscribeToParent(parent);
}

void Context::subscribeToParent(const std::shared_ptr<Context>& parent)
{
    if (!parent) {
        parentCurrentAttributesSub_.cancel();
        parentChangedValueSub_.cancel();
        return;
    }
    std::weak_ptr<Context> weakSelf = weak_from_this();
    // The parent's current attributes arrive at once: a newly linked child shows them immediately.
    parentCurrentAttributesSub_ = parent->currentAttributes.sink([weakSelf](const std::shared_ptr<Attributes>& attributes) {
        if (auto self = weakSelf.lock())
            self->currentAttributes.send(attributes);
    });
    parentChangedValueSub_ = parent->changedValueSubject_.sink([weakSelf](const ValueChange& change) {
        if (auto self = weakSelf.lock())
            self->changedValueSubject_.send(change);
    });
}

std::vector<std::string> Context::allParentContextIds() const
{
    auto parent = parentContext();
    if (!parent)
        return {};
    auto ids = parent->allParentContextIds();
    ids.push_back(parent->id);
    return ids;
}

std::shared_ptr<Context> Context::getTopMostParentContext() const
{
    auto current = std::const_pointer_cast<Context>(shared_from_this());
    while (auto parent = current->parentContext())
        current = std::move(parent);
    return current;
}

void Context::linkToContext(const std::shared_ptr<Context>& context)
{
    if (context && context->chainContains(this)) {
        setParentContext(context); // refuses with its line
        return;
    }
    accessQueue_.write([&] {
        values_.clear();
        dropValueHashes();
    });
    attributes = nullptr;
    setDataCollections({});
    setParentContext(context);
    // The attributes in force along the chain: a middle context holds no record of its own, and sending
    // its empty field would tell a grandchild's observers that the top's record had gone.
    currentAttributes.send(context ? context->currentAttributes.value() : nullptr);
    notePersistableChange();
}

void Context::unlinkFromParentContext()
{
    Values effective;
    merge(effective);
    auto parent = parentContext();
    // What the chain showed becomes the context's own: the attributes in force and the collections of the
    // top-level context. Below a middle context, the middle's own (empty) record and list would drop both.
    auto inForce = parent ? parent->currentAttributes.value() : nullptr;
    attributes = std::make_shared<Attributes>(inForce ? *inForce : Attributes());
    setDataCollections(parent ? copiesOf(parent->topLevelContext()->dataCollections()) : DataCollections {});
    accessQueue_.write([&] {
        globalPropertyOverrides_.clear();
        globalContainerOverrides_.clear();
        parentContext_.reset();
        values_ = std::move(effective);
        dropValueHashes();
    });
    subscribeToParent(nullptr);
    notePersistableChange();
}

bool Context::canOverrideProperty() const
{
    return parentContext() != nullptr;
}

bool Context::hasOverriddenProperty(const std::string& key) const
{
    return accessQueue_.read([&] { return !parentContext_.expired() && globalPropertyOverrides_.contains(key); });
}

std::optional<ContextValue> Context::ownValue(const std::string& key) const
{
    return accessQueue_.read([&]() -> std::optional<ContextValue> {
        auto found = values_.find(key);
        return found == values_.end() ? std::nullopt : std::optional<ContextValue>(found->second);
    });
}

// The override operations copy the top-level value while holding this context's lock: the top's lock is
// taken inside it, child before ancestor, like every fallback read.
void Context::toggleOverriddenProperty(const std::string& key)
{
    std::optional<OverrideChange> change;
    accessQueue_.write([&] {
        auto parent = parentContext_.lock();
        if (!parent)
            return;
        dropValueHash(key);
        if (globalPropertyOverrides_.erase(key)) {
            values_.erase(key);
            change = OverrideChange { key, false };
            return;
        }
        globalPropertyOverrides_.insert(key);
        if (auto value = parent->getTopMostParentContext()->ownValue(key))
            values_.insert_or_assign(key, std::move(*value));
        else
            values_.erase(key);
        change = OverrideChange { key, true };
    });
    // Events go out after the lock is released, so that subscribers may read this context.
    if (!change)
        return;
    globalPropertyOverrideChanged.send(*change);
    notePersistableChange();
}

void Context::overrideProperty(const std::string& key)
{
    bool overridden = false;
    accessQueue_.write([&] {
        auto parent = parentContext_.lock();
        if (!parent)
            return;
        globalPropertyOverrides_.insert(key);
        dropValueHash(key);
        if (auto value = parent->getTopMostParentContext()->ownValue(key))
            values_.insert_or_assign(key, std::move(*value));
        overridden = true;
    });
    if (!overridden)
        return;
    globalPropertyOverrideChanged.send(OverrideChange { key, true });
    notePersistableChange();
}

void Context::clearOverriddenProperty(const std::string& key)
{
    accessQueue_.write([&] {
        globalPropertyOverrides_.erase(key);
        values_.erase(key);
        dropValueHash(key);
    });
    changedValueSubject_.send(ValueChange { key, std::nullopt });
    globalPropertyOverrideChanged.send(OverrideChange { key, false });
    notePersistableChange();
}

bool Context::hasGlobalContainerOverride(const std::string& name) const
{
    return accessQueue_.read([&] { return !parentContext_.expired() && globalContainerOverrides_.contains(name); });
}

void Context::overrideGlobalContainer(const std::string& name)
{
    bool linked = accessQueue_.write([&] {
        if (parentContext_.expired())
            return false;
        globalContainerOverrides_.insert(name);
        return true;
    });
    if (!linked)
        return;
    globalContainerOverrideChanged.send();
    notePersistableChange();
}

void Context::clearGlobalContainerOverride(const std::string& name)
{
    bool linked = accessQueue_.write([&] {
        if (parentContext_.expired())
            return false;
        globalContainerOverrides_.erase(name);
        return true;
    });
    if (!linked)
        return;
    globalContainerOverrideChanged.send();
    notePersistableChange();
}

Platform::AnyPublisher<Context::ValueChange> Context::valueChangedPublisher(const std::string& propertyName) const
{
    return changedValueSubject_.filter([propertyName](const ValueChange& change) { return change.key == propertyName; });
}

Platform::AnyPublisher<Context::ValueChange> Context::changedValuePublisher() const
{
    return changedValueSubject_.eraseToAnyPublisher();
}

Platform::AnyPublisher<bool> Context::globalPropertyOverrideChangedPublisher(const std::string& propertyName) const
{
    return globalPropertyOverrideChanged.filter([propertyName](const OverrideChange& change) { return change.key == propertyName; })
        .map([](const OverrideChange& change) { return change.overridden; });
}

}
