#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace TNElement {

/// A value computed at most once per holder, on first demand, then read from any thread without a lock.
/// The function runs outside any lock, so two threads may both compute; the first stored result stays
/// and both callers get it.
template <typename T>
class OnceComputed {
public:
    OnceComputed() = default;
    OnceComputed(const OnceComputed&) = delete;
    OnceComputed& operator=(const OnceComputed&) = delete;

    /// The stored value, or nothing before the first computation.
    const T* peek() const
    {
        return ready_.load(std::memory_order_acquire) ? &*value_ : nullptr;
    }

    /// The stored value, computing it with `make` when there is none.
    template <typename Make>
    const T& getOrCreate(Make&& make) const
    {
        if (const T* stored = peek())
            return *stored;
        T made = make();
        std::lock_guard lock(mutex_);
        if (!ready_.load(std::memory_order_relaxed)) {
            value_.emplace(std::move(made));
            ready_.store(true, std::memory_order_release);
        }
        return *value_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::optional<T> value_;
    mutable std::atomic<bool> ready_ { false };
};

}
