#pragma once

#include <Platform/Diagnostics.h>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace TNZelvoExtensions {

/// An item that carries the sequence number drawn for it from SequencedBuffer::nextSequence().
template<typename Element>
concept Sequencable = requires(const Element& element) {
    { element.sequence() } -> std::convertible_to<std::uint64_t>;
};

/// Puts back into order work that finishes out of order: items are handed on strictly by their sequence
/// numbers, without gaps, starting at 1. Any thread may call any operation; each is atomic. The process
/// callback runs on the calling thread after the buffer's lock is released, so it may call back into the
/// buffer; two threads releasing at once each hand on only the items their own call took out.
template<Sequencable Element>
class SequencedBuffer {
public:
    /// Draws the next sequence number; the first is 1.
    std::uint64_t nextSequence()
    {
        std::lock_guard lock(mutex_);
        return ++next_;
    }

    /// Adds the item; it waits for a later release.
    void append(Element element)
    {
        std::lock_guard lock(mutex_);
        insert(std::move(element));
    }

    /// Adds the item, then hands every item now due to `process`, in order.
    template<typename Process>
    void append(Element element, Process&& process)
    {
        Released released;
        {
            std::lock_guard lock(mutex_);
            insert(std::move(element));
            released = takeDue();
        }
        handOn(released, process);
    }

    /// Hands every item now due to `process`, in order.
    template<typename Process>
    void process(Process&& process)
    {
        Released released;
        {
            std::lock_guard lock(mutex_);
            released = takeDue();
        }
        handOn(released, process);
    }

private:
    struct Released {
        std::vector<Element> due;
        // Items whose number was released already (duplicates or stale numbers): they could never become
        // due and would hold back every later item, so they are dropped.
        std::vector<std::uint64_t> dropped;
    };

    void insert(Element element)
    {
        auto position = std::upper_bound(buffer_.begin(), buffer_.end(), element,
            [](const Element& a, const Element& b) { return std::uint64_t(a.sequence()) < std::uint64_t(b.sequence()); });
        buffer_.insert(position, std::move(element));
    }

    Released takeDue()
    {
        Released released;
        while (!buffer_.empty()) {
            std::uint64_t sequence = buffer_.front().sequence();
            if (sequence < index_)
                released.dropped.push_back(sequence);
            else if (sequence == index_) {
                ++index_;
                released.due.push_back(std::move(buffer_.front()));
            } else
                break;
            buffer_.pop_front();
        }
        return released;
    }

    template<typename Process>
    static void handOn(Released& released, Process& process)
    {
        for (std::uint64_t sequence : released.dropped)
            Platform::printLine("SEQUENCED BUFFER ERROR: dropped item " + std::to_string(sequence) + ", its number was released already");
        for (Element& element : released.due)
            process(element);
    }

    std::mutex mutex_;
    std::deque<Element> buffer_; // sorted by sequence
    std::uint64_t index_ = 1; // the number to release next
    std::uint64_t next_ = 0; // the number handed out last
};

}
