#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

/// Collects values that arrive on other threads; tests wait on a condition with a time-out.
template <class T>
class Recorder {
public:
    void add(T value)
    {
        // Notified under the lock: a waiter that then destroys the recorder cannot overtake this call.
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(value));
        m_changed.notify_all();
    }

    /// True once `condition` holds for the values so far; false after the time-out.
    bool waitFor(const std::function<bool(const std::vector<T>&)>& condition,
        std::chrono::seconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return condition(m_items); });
    }
    bool waitForCount(size_t count) { return waitFor([count](const auto& items) { return items.size() >= count; }); }

    std::vector<T> items() const
    {
        std::lock_guard lock(m_mutex);
        return m_items;
    }
    size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<T> m_items;
};
