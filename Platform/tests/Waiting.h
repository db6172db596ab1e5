#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace PlatformTests {

/// A counter threads can wait on, with a time-out so a broken test fails instead of hanging.
class Counter {
public:
    void add(int amount = 1)
    {
        std::lock_guard lock(m_mutex);
        m_value += amount;
        m_changed.notify_all();
    }
    int value() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    bool waitUntilAtLeast(int target, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_value >= target; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_value = 0;
};

/// A one-shot event.
class Event {
public:
    void set() { m_counter.add(); }
    bool isSet() const { return m_counter.value() > 0; }
    bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const { return m_counter.waitUntilAtLeast(1, timeout); }

private:
    Counter m_counter;
};

}
