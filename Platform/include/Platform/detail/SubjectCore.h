#pragma once

#include "Platform/Publisher.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Platform::detail {

template<class T>
class SubjectCore;

/// One subscriber of a subject. Its recursive delivery lock serialises the subscriber's closures and lets
/// cancel() from another thread wait for a delivery in progress, while the subscriber itself may cancel or
/// send again from inside its closure.
template<class T>
class SubjectSubscription final : public Cancellable {
public:
    using Value = ValueOf<T>;

    SubjectSubscription(Subscriber<T> subscriber, std::weak_ptr<SubjectCore<T>> core)
        : m_subscriber(std::move(subscriber))
        , m_core(std::move(core))
    {
    }

    void deliver(const Value& value)
    {
        std::unique_lock lock(m_deliveryMutex);
        if (!m_active)
            return;
        ++m_depth;
        try {
            m_subscriber.receiveValue(value);
        } catch (...) {
            leave(lock);
            throw;
        }
        leave(lock);
    }

    void complete(const Completion& completion)
    {
        std::unique_lock lock(m_deliveryMutex);
        if (!m_active)
            return;
        m_active = false;
        ++m_depth;
        if (m_subscriber.receiveCompletion) {
            try {
                m_subscriber.receiveCompletion(completion);
            } catch (...) {
                leave(lock);
                throw;
            }
        }
        leave(lock);
    }

    void cancel() override
    {
        {
            std::unique_lock lock(m_deliveryMutex);
            if (m_active) {
                m_active = false;
                if (m_depth == 0)
                    releaseClosures(lock);
                // else the delivery that called us releases them when it unwinds
            }
        }
        if (auto core = m_core.lock())
            core->remove(this);
    }

    /// Held by the subject while it registers this subscription and replays a current value, so a
    /// concurrent send reaches the subscriber only after the replay.
    std::recursive_mutex& deliveryMutex() { return m_deliveryMutex; }

private:
    void leave(std::unique_lock<std::recursive_mutex>& lock)
    {
        if (--m_depth == 0 && !m_active)
            releaseClosures(lock);
    }

    // Closures may own objects whose destructors do anything, including cancelling other
    // subscriptions: destroy them outside the lock.
    void releaseClosures(std::unique_lock<std::recursive_mutex>& lock)
    {
        Subscriber<T> released = std::move(m_subscriber);
        m_subscriber = {};
        lock.unlock();
        released = {};
        lock.lock();
    }

    std::recursive_mutex m_deliveryMutex;
    bool m_active = true;
    int m_depth = 0;
    Subscriber<T> m_subscriber;
    std::weak_ptr<SubjectCore<T>> m_core;
};

/// The shared state of a subject: its subscribers, its completion and, for subjects with a current value,
/// that value. Subjects and the publishers erased from them share one core.
template<class T>
class SubjectCore final : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    using Value = ValueOf<T>;

    SubjectCore() = default;
    explicit SubjectCore(Value current) : m_current(std::move(current)) { }

    AnyCancellable subscribe(Subscriber<T> subscriber)
    {
        auto subscription = std::make_shared<SubjectSubscription<T>>(std::move(subscriber), this->weak_from_this());
        std::lock_guard delivering(subscription->deliveryMutex());
        std::optional<Value> replay;
        std::optional<Completion> completion;
        {
            std::lock_guard lock(m_mutex);
            if (m_completion)
                completion = m_completion;
            else {
                m_subscriptions.push_back(subscription);
                replay = m_current;
            }
        }
        if (completion) {
            subscription->complete(*completion);
            return {};
        }
        if (replay)
            subscription->deliver(*replay);
        return AnyCancellable(subscription);
    }

    /// Stores the value when the subject keeps one, then delivers it to every subscriber present now.
    void send(const Value& value)
    {
        std::vector<std::shared_ptr<SubjectSubscription<T>>> receivers;
        {
            std::lock_guard lock(m_mutex);
            if (m_completion)
                return;
            if (m_current)
                m_current = value;
            receivers = m_subscriptions;
        }
        for (auto& receiver : receivers)
            receiver->deliver(value);
    }

    void send(const Completion& completion)
    {
        std::vector<std::shared_ptr<SubjectSubscription<T>>> receivers;
        {
            std::lock_guard lock(m_mutex);
            if (m_completion)
                return;
            m_completion = completion;
            receivers.swap(m_subscriptions);
        }
        for (auto& receiver : receivers)
            receiver->complete(completion);
    }

    Value current() const
    {
        std::lock_guard lock(m_mutex);
        return *m_current;
    }

    void remove(const SubjectSubscription<T>* subscription)
    {
        std::shared_ptr<SubjectSubscription<T>> removed; // released outside the lock
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
            [&](const auto& candidate) { return candidate.get() == subscription; });
        if (found != m_subscriptions.end()) {
            removed = std::move(*found);
            m_subscriptions.erase(found);
        }
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<SubjectSubscription<T>>> m_subscriptions;
    std::optional<Value> m_current;
    std::optional<Completion> m_completion;
};

}
