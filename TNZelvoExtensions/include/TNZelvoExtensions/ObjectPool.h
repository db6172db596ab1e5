#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace TNZelvoExtensions {

/// The blocking pool for ordinary threads: acquiring blocks the calling thread until an object is free.
/// Objects are handed out in the order they were given and released (first in, first out). Never use it
/// from a task: await an AsyncObjectPool instead.
template<typename T>
class ObjectPool {
public:
    explicit ObjectPool(std::vector<T> items)
        : items_(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()))
    {
    }

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    /// Takes the first free object, blocking without a time limit until there is one.
    T acquire()
    {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [this] { return !items_.empty(); });
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

    void release(T item)
    {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        available_.notify_one();
    }

    std::vector<T> items() const
    {
        std::lock_guard lock(mutex_);
        return { items_.begin(), items_.end() };
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::deque<T> items_;
};

}
