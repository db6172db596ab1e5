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
    explicit SubItemPool(std::function<Child()> make)
        : make_(std::move(make))
    {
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
        free_ = std::move(inUse_);
        inUse_.clear();
    }

    const std::vector<Child>& inUse() const { return inUse_; }
    const std::vector<Child>& free() const { return free_; }

private:
    std::function<Child()> make_;
    std::vector<Child> inUse_;
    std::vector<Child> free_;
};

}
