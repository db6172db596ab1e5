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
// (the first listing or read, which creation must finish before returning): those calls run at once.
// Later calls come from the monitors' threads and only queue the work on the pack's executor; those that
// arrive while the object is still being created are held until creation is over, so they never run
// beside it and keep their order.
class ChangeQueue {
public:
    explicit ChangeQueue(Platform::SerialExecutor& executor)
        : executor_(executor)
    {
    }

    // Marks the calling thread as the one whose calls run at once, restoring the outer mark afterwards
    // (an object's inner monitors start inside its outer monitor's first call).
    class Starting {
    public:
        explicit Starting(ChangeQueue& queue)
            : queue_(queue)
        {
            std::lock_guard lock(queue_.mutex_);
            outer_ = std::exchange(queue_.startingThread_, std::this_thread::get_id());
        }
        ~Starting()
        {
            std::lock_guard lock(queue_.mutex_);
            queue_.startingThread_ = outer_;
        }
        Starting(const Starting&) = delete;
        Starting& operator=(const Starting&) = delete;

    private:
        ChangeQueue& queue_;
        std::thread::id outer_;
    };

    // True on the thread starting one of the object's monitors: what reaches the object there is the first
    // listing or content of a monitor just started, for an entry its caller has just checked.
    bool isStartingHere()
    {
        std::lock_guard lock(mutex_);
        return startingThread_ == std::this_thread::get_id();
    }

    void apply(std::function<void()> work)
    {
        {
            std::lock_guard lock(mutex_);
            if (startingThread_ != std::this_thread::get_id()) {
                if (creating_)
                    held_.push_back(std::move(work));
                else
                    executor_.execute(std::move(work));
                return;
            }
        }
        work();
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
    std::thread::id startingThread_;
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
// while it lives (those made while the monitor starts, inside these calls, apply at once). The owner keeps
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
