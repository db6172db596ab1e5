#pragma once

#include "Platform/Publisher.h"

#include <algorithm>
#include <atomic>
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
        : subscriber_(std::move(subscriber))
        , core_(std::move(core))
    {
    }

    void deliver(const Value& value)
    {
        std::unique_lock lock(deliveryMutex_);
        if (!active_)
            return;
        ++depth_;
        try {
            subscriber_.receiveValue(value);
        } catch (...) {
            leave(lock);
            throw;
        }
        leave(lock);
    }

    void complete(const Completion& completion)
    {
        std::unique_lock lock(deliveryMutex_);
        if (!active_)
            return;
        active_ = false;
        ++depth_;
        if (subscriber_.receiveCompletion) {
            try {
                subscriber_.receiveCompletion(completion);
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
            std::unique_lock lock(deliveryMutex_);
            if (active_) {
                active_ = false;
                if (depth_ == 0)
                    releaseClosures(lock);
                // else the delivery that called us releases them when it unwinds
            }
        }
        if (auto core = core_.lock())
            core->remove(this);
    }

    /// Held by the subject while it registers this subscription and replays a current value, so a
    /// concurrent send reaches the subscriber only after the replay.
    std::recursive_mutex& deliveryMutex() { return deliveryMutex_; }

private:
    void leave(std::unique_lock<std::recursive_mutex>& lock)
    {
        if (--depth_ == 0 && !active_)
            releaseClosures(lock);
    }

    // Closures may own objects whose destructors do anything, including cancelling other
    // subscriptions: destroy them outside the lock.
    void releaseClosures(std::unique_lock<std::recursive_mutex>& lock)
    {
        Subscriber<T> released = std::move(subscriber_);
        subscriber_ = {};
        lock.unlock();
        released = {};
        lock.lock();
    }

    std::recursive_mutex deliveryMutex_;
    bool active_ = true;
    int depth_ = 0;
    Subscriber<T> subscriber_;
    std::weak_ptr<SubjectCore<T>> core_;
};

/// The shared state of a subject: its subscribers, its completion and, for subjects with a current value,
/// that value. Subjects and the publishers erased from them share one core.
template<class T>
class SubjectCore final : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    using Value = ValueOf<T>;

    SubjectCore() = default;
    explicit SubjectCore(Value current) : current_(std::move(current)) { }

    AnyCancellable subscribe(Subscriber<T> subscriber)
    {
        auto subscription = std::make_shared<SubjectSubscription<T>>(std::move(subscriber), this->weak_from_this());
        std::lock_guard delivering(subscription->deliveryMutex());
        std::optional<Value> replay;
        std::optional<Completion> completion;
        {
            std::lock_guard lock(mutex_);
            if (completion_)
                completion = completion_;
            else {
                subscriptions_.push_back(subscription);
                replay = current_;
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
            std::lock_guard lock(mutex_);
            if (completion_)
                return;
            if (current_)
                current_ = value;
            receivers = subscriptions_;
        }
        for (auto& receiver : receivers)
            receiver->deliver(value);
    }

    void send(const Completion& completion)
    {
        std::vector<std::shared_ptr<SubjectSubscription<T>>> receivers;
        {
            std::lock_guard lock(mutex_);
            if (completion_)
                return;
            completion_ = completion;
            receivers.swap(subscriptions_);
        }
        for (auto& receiver : receivers)
            receiver->complete(completion);
    }

    Value current() const
    {
        std::lock_guard lock(mutex_);
        return *current_;
    }

    void remove(const SubjectSubscription<T>* subscription)
    {
        std::shared_ptr<SubjectSubscription<T>> removed; // released outside the lock
        std::lock_guard lock(mutex_);
        auto found = std::find_if(subscriptions_.begin(), subscriptions_.end(),
            [&](const auto& candidate) { return candidate.get() == subscription; });
        if (found != subscriptions_.end()) {
            removed = std::move(*found);
            subscriptions_.erase(found);
        }
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SubjectSubscription<T>>> subscriptions_;
    std::optional<Value> current_;
    std::optional<Completion> completion_;
};

/// A subject's core, made at the subject's first use: most subjects of a program's many small objects are
/// never subscribed to, and each core is an allocation. `made_` lets a send before any subscription (so to
/// nobody) return without making one.
template<class Core>
class LazyCore {
public:
    Core* ifMade() const { return made_.load(std::memory_order_acquire); }

    template<class Make>
    Core& get(Make&& make) const
    {
        if (Core* core = ifMade())
            return *core;
        std::call_once(once_, [&] {
            owner_ = make();
            made_.store(owner_.get(), std::memory_order_release);
        });
        return *owner_;
    }

    template<class Make>
    const std::shared_ptr<Core>& shared(Make&& make) const
    {
        get(std::forward<Make>(make));
        return owner_;
    }

private:
    mutable std::once_flag once_;
    // Written once, before `made_` is published, and never again.
    mutable std::shared_ptr<Core> owner_;
    mutable std::atomic<Core*> made_ { nullptr };
};

}
