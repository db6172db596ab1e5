#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Waiting for work on other threads without sleeping a guessed time. Every wait has a time-out, so a broken
// test fails instead of hanging:
//   EXPECT_TRUE(TestSupport::eventually([&] { return pool.idle(); }));
//   TestSupport::Event done;        // done.set() on a worker, done.wait() in the test
//   TestSupport::Recorder<int> got; // got.add(v) on a worker, got.waitForCount(3) in the test
namespace TestSupport {

/// Blocks until `condition` holds, polling; false after the time-out.
template<typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

/// A counter threads can wait on.
class Counter {
public:
    void add(int amount = 1)
    {
        std::lock_guard lock(mutex_);
        value_ += amount;
        changed_.notify_all();
    }
    int value() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }
    bool waitUntilAtLeast(int target, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return value_ >= target; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int value_ = 0;
};

/// A one-shot event: a barrier one side opens and the other waits on.
class Event {
public:
    void set() { counter_.add(); }
    bool isSet() const { return counter_.value() > 0; }
    bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const { return counter_.waitUntilAtLeast(1, timeout); }

private:
    Counter counter_;
};

/// Collects values that arrive on other threads; tests wait on a condition over them.
template<class T>
class Recorder {
public:
    void add(T value)
    {
        // Notified under the lock: a waiter that then destroys the recorder cannot overtake this call.
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(value));
        changed_.notify_all();
    }

    /// True once `condition` holds for the values so far; false after the time-out.
    bool waitFor(const std::function<bool(const std::vector<T>&)>& condition,
        std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return condition(items_); });
    }
    bool waitForCount(size_t count) { return waitFor([count](const auto& items) { return items.size() >= count; }); }

    std::vector<T> items() const
    {
        std::lock_guard lock(mutex_);
        return items_;
    }
    size_t count() const
    {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> items_;
};

}
