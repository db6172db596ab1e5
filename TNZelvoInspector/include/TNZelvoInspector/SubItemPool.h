#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace TNZelvoInspector {

/// The children of one class that an inspector's list rows show (a button, a colour well, ...), kept for the
/// next build. Owned by its inspector, so two inspectors never share children; main thread only.
template <class Child>
class SubItemPool {
public:
    /// `drop` runs for each child that leaves the pool: a free one unused for a build, and every one when the pool
    /// goes (a widget pool deletes it there).
    explicit SubItemPool(std::function<Child()> make, std::function<void(Child&)> drop = {})
        : make_(std::move(make))
        , drop_(std::move(drop))
    {
    }
    SubItemPool(const SubItemPool&) = delete;
    SubItemPool& operator=(const SubItemPool&) = delete;
    SubItemPool(SubItemPool&&) = default;
    SubItemPool& operator=(SubItemPool&&) = default;
    /// Every child, in use or free, leaves with the pool.
    ~SubItemPool()
    {
        dropFree();
        free_ = std::move(inUse_);
        dropFree();
    }

    /// The first free child, else a new one; it keeps its earlier state until the caller sets the new one.
    Child dequeue()
    {
        Child child;
        if (!free_.empty()) {
            child = std::move(free_.front());
            free_.erase(free_.begin());
        } else {
            child = make_();
        }
        inUse_.push_back(child);
        return child;
    }

    /// Before a build: the children handed out since the last recycle become the free ones; free children that
    /// stayed unused are dropped.
    void recycle()
    {
        dropFree();
        free_ = std::move(inUse_);
        inUse_.clear();
    }

    const std::vector<Child>& inUse() const { return inUse_; }
    const std::vector<Child>& free() const { return free_; }

private:
    void dropFree()
    {
        if (drop_) {
            for (auto& child : free_)
                drop_(child);
        }
        free_.clear();
    }

    std::function<Child()> make_;
    std::function<void(Child&)> drop_;
    std::vector<Child> inUse_;
    std::vector<Child> free_;
};

}
