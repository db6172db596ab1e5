#pragma once

#include <TNZelvoExtensions/DirectoryMonitor.h>
#include <TNZelvoExtensions/FileMonitor.h>

#include <Platform/SerialExecutor.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace TNElement::Dev {

// Applies the changes of one folder object. Monitors call back on the creating thread while they start
// (the first listing or read, which creation must finish before returning): those calls are applied on that
// thread as soon as the start returns, not inside the call: there the monitor and the subject replaying the
// first report hold their locks, and applying starts further monitors and subscriptions, whose locks a thread
// that drops this object's last reference while delivering to it takes in the opposite order.
// Later calls come from the monitors' threads and only queue the work on the pack's executor; those that
// arrive while the object is still being created are held until creation is over, so they never run
// beside it and keep their order.
class ChangeQueue {
public:
    explicit ChangeQueue(Platform::SerialExecutor& executor)
        : executor_(executor)
    {
    }

private:
    // The thread starting a monitor and where its reports are collected.
    struct Mark {
        std::thread::id thread;
        std::vector<std::function<void()>>* reported = nullptr;
    };

public:
    // Marks the calling thread as the one whose calls are collected for `applyReported`, restoring the outer
    // mark afterwards (an object's inner monitors start inside its outer monitor's first changes).
    class Starting {
    public:
        explicit Starting(ChangeQueue& queue)
            : queue_(queue)
        {
            std::lock_guard lock(queue_.mutex_);
            outer_ = std::exchange(queue_.starting_, Mark { std::this_thread::get_id(), &reported_ });
        }
        ~Starting()
        {
            std::lock_guard lock(queue_.mutex_);
            queue_.starting_ = outer_;
        }
        Starting(const Starting&) = delete;
        Starting& operator=(const Starting&) = delete;

        // Applies, in order, what the monitor reported while it started; call once its start has returned.
        void applyReported()
        {
            // A change may start an inner monitor (collected by its own mark) or, rarely, report again here.
            for (std::size_t index = 0; index < reported_.size(); ++index) {
                auto work = std::move(reported_[index]);
                work();
            }
            reported_.clear();
        }

    private:
        ChangeQueue& queue_;
        Mark outer_;
        std::vector<std::function<void()>> reported_;
    };

    // True on the thread starting one of the object's monitors: what reaches the object there is the first
    // listing or content of a monitor just started, for an entry its caller has just checked.
    bool isStartingHere()
    {
        std::lock_guard lock(mutex_);
        return starting_.thread == std::this_thread::get_id();
    }

    void apply(std::function<void()> work)
    {
        std::vector<std::function<void()>>* reported = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (starting_.thread != std::this_thread::get_id()) {
                if (creating_)
                    held_.push_back(std::move(work));
                else
                    executor_.execute(std::move(work));
                return;
            }
            reported = starting_.reported;
        }
        reported->push_back(std::move(work)); // only the starting thread touches its list
    }

    // Creation is over: the held changes go to the executor, ahead of any later one.
    void created()
    {
        std::lock_guard lock(mutex_);
        creating_ = false;
        for (auto& work : held_)
            executor_.execute(std::move(work));
        held_.clear();
    }

private:
    Platform::SerialExecutor& executor_;
    std::mutex mutex_;
    Mark starting_;
    bool creating_ = true;
    std::vector<std::function<void()>> held_;
};

// A listing's difference as the URLs that went and the URLs that came.
struct ListingChange {
    std::vector<Platform::URL> removed;
    std::vector<Platform::URL> inserted;

    explicit ListingChange(const TNZelvoExtensions::DirectoryMonitor::Difference& difference)
    {
        for (const auto& removal : difference.removals)
            removed.push_back(removal.element);
        for (const auto& insertion : difference.insertions)
            inserted.push_back(insertion.element);
    }
    bool empty() const { return removed.empty() && inserted.empty(); }
};

// Following a folder or a file: the monitor's reports go through the owner's change queue to the owner
// while it lives (those made while the monitor starts apply before these calls return). The owner keeps
// the monitor; the queue is the owner's own.

// Each listing difference reaches `changed(owner, change)`.
template<class Owner, class Changed>
void followFolder(TNZelvoExtensions::DirectoryMonitor& monitor, Owner& owner, ChangeQueue& queue, Changed changed)
{
    std::weak_ptr<Owner> weak = owner.weak_from_this();
    ChangeQueue::Starting starting(queue);
    monitor.onChange([weak, &queue, changed](const TNZelvoExtensions::DirectoryMonitor::Difference& difference) {
        if (auto self = weak.lock())
            queue.apply([weak, changes = ListingChange(difference), changed] {
                if (auto self = weak.lock())
                    changed(*self, changes);
            });
    });
    starting.applyReported();
}

// Each content reaches `read(owner, bytes)`; the file's end reaches `gone(owner, monitor)`, with the monitor
// that reported it (empty when that one is released already), so an owner that watches the path again
// meanwhile can tell the old report from its new monitor.
template<class Owner, class Read, class Gone>
void followFile(const std::shared_ptr<TNZelvoExtensions::FileMonitor>& monitor, Owner& owner, ChangeQueue& queue, Read read, Gone gone)
{
    std::weak_ptr<Owner> weak = owner.weak_from_this();
    std::weak_ptr<TNZelvoExtensions::FileMonitor> weakMonitor = monitor;
    ChangeQueue::Starting starting(queue);
    monitor->onChange(
        [weak, &queue, read](const Platform::Data& bytes) {
            if (auto self = weak.lock())
                queue.apply([weak, bytes, read] {
                    if (auto self = weak.lock())
                        read(*self, bytes);
                });
        },
        [weak, &queue, weakMonitor, gone] {
            if (auto self = weak.lock())
                queue.apply([weak, weakMonitor, gone] {
                    if (auto self = weak.lock())
                        gone(*self, weakMonitor.lock());
                });
        });
    starting.applyReported();
}

// The index of `name` in a table of file names.
template<std::size_t N>
std::optional<int> fileNamed(const std::string& name, const char* const (&names)[N])
{
    for (std::size_t index = 0; index < N; ++index)
        if (name == names[index])
            return int(index);
    return std::nullopt;
}

inline bool isValidUTF8(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t index = 0;
    const std::size_t size = text.size();
    while (index < size) {
        const unsigned char lead = bytes[index];
        std::size_t length = 0;
        uint32_t scalar = 0;
        if (lead < 0x80) {
            ++index;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            scalar = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            scalar = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            scalar = lead & 0x07;
        } else {
            return false;
        }
        if (index + length > size)
            return false;
        for (std::size_t offset = 1; offset < length; ++offset) {
            const unsigned char next = bytes[index + offset];
            if ((next & 0xC0) != 0x80)
                return false;
            scalar = (scalar << 6) | (next & 0x3F);
        }
        const uint32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

}
