#pragma once

#include "Platform/ObservableObject.h"

#include <mutex>

namespace Platform {

/// A field whose every write is published, without comparing old and new value, in this order:
/// the owner's objectWillChange, then the new value to the field's own subscribers, then the store.
/// So a subscriber that reads the field during delivery still sees the old value, while one that
/// subscribes during delivery starts from the new one. Subscribing delivers the current value first.
template<class T>
class Published : public PublisherOperators<Published<T>, T> {
public:
    /// A field of `owner`, announcing writes on its objectWillChange.
    Published(ObservableObject& owner, T initial)
        : owner_(&owner)
        , value_(initial)
        , core_(std::make_shared<detail::SubjectCore<T>>(std::move(initial)))
    {
    }
    /// A field without an owner to notify.
    explicit Published(T initial)
        : value_(initial)
        , core_(std::make_shared<detail::SubjectCore<T>>(std::move(initial)))
    {
    }
    Published(const Published&) = delete;

    T value() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }
    operator T() const { return value(); }

    void set(T value)
    {
        if (owner_)
            owner_->objectWillChange.send();
        core_->send(value);
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    AnyCancellable subscribe(Subscriber<T> subscriber) const { return core_->subscribe(std::move(subscriber)); }
    AnyPublisher<T> eraseToAnyPublisher() const
    {
        return AnyPublisher<T>([core = core_](Subscriber<T> subscriber) { return core->subscribe(std::move(subscriber)); });
    }
    /// The field's publisher: the current value on subscription, then every value written.
    AnyPublisher<T> publisher() const { return eraseToAnyPublisher(); }

private:
    ObservableObject* owner_ = nullptr;
    mutable std::mutex mutex_;
    T value_;
    std::shared_ptr<detail::SubjectCore<T>> core_;
};

}
