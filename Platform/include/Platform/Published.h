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
        : m_owner(&owner)
        , m_value(initial)
        , m_core(std::make_shared<detail::SubjectCore<T>>(std::move(initial)))
    {
    }
    /// A field without an owner to notify.
    explicit Published(T initial)
        : m_value(initial)
        , m_core(std::make_shared<detail::SubjectCore<T>>(std::move(initial)))
    {
    }
    Published(const Published&) = delete;

    T value() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    operator T() const { return value(); }

    void set(T value)
    {
        if (m_owner)
            m_owner->objectWillChange.send();
        m_core->send(value);
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    AnyCancellable subscribe(Subscriber<T> subscriber) const { return m_core->subscribe(std::move(subscriber)); }
    AnyPublisher<T> eraseToAnyPublisher() const
    {
        return AnyPublisher<T>([core = m_core](Subscriber<T> subscriber) { return core->subscribe(std::move(subscriber)); });
    }
    /// The field's publisher: the current value on subscription, then every value written.
    AnyPublisher<T> publisher() const { return eraseToAnyPublisher(); }

private:
    ObservableObject* m_owner = nullptr;
    mutable std::mutex m_mutex;
    T m_value;
    std::shared_ptr<detail::SubjectCore<T>> m_core;
};

}
