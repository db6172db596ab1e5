#pragma once

#include "Platform/Executor.h"
#include "Platform/QualityOfService.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace Platform {

namespace detail {
struct DispatchQueueState;
}

/// A queue of work run on the shared worker threads. A serial queue runs one block at a time in the order
/// submitted; a concurrent queue starts blocks in order and lets them run side by side. A DispatchQueue is
/// a handle: copies refer to the same queue, and work already submitted keeps the queue alive.
///
/// Work submitted with async() must not throw: an escaping exception stops the program with a message
/// naming the queue. sync() runs the block on the calling thread and passes its result and exceptions on.
class DispatchQueue {
public:
    enum class Attributes { serial, concurrent };

    explicit DispatchQueue(std::string label, Attributes attributes = Attributes::serial,
        QualityOfService qos = QualityOfService::defaultClass);

    /// The process-wide concurrent queue of a quality-of-service class.
    static DispatchQueue global(QualityOfService qos = QualityOfService::defaultClass);

    const std::string& label() const;
    Attributes attributes() const;
    QualityOfService qos() const;

    /// Queues `work` and returns at once.
    void async(std::function<void()> work) const;
    /// The queue as an Executor: execute() is async(), so a task resumed on it
    /// (`co_await Platform::resumeOn(queue.executor())`) runs in the queue's order, one block at a time on
    /// a serial queue. Valid while a handle of the queue exists; the global queues are never destroyed.
    Executor& executor() const;
    /// Queues `work` once `delay` has passed.
    void asyncAfter(std::chrono::steady_clock::duration delay, std::function<void()> work) const;

    /// Runs `block` on the calling thread, on a serial queue after the work queued before it and alone,
    /// and returns its result. Calling sync() of a serial queue from work running on that same queue
    /// would deadlock and throws std::logic_error.
    template<class F>
    std::invoke_result_t<F&> sync(F&& block) const
    {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            syncBlock([&] { block(); });
        } else {
            std::optional<R> result;
            syncBlock([&] { result.emplace(block()); });
            return std::move(*result);
        }
    }

    friend bool operator==(const DispatchQueue& a, const DispatchQueue& b) { return a.state_ == b.state_; }

private:
    friend struct detail::DispatchQueueState;
    explicit DispatchQueue(std::shared_ptr<detail::DispatchQueueState> state) : state_(std::move(state)) { }
    void syncBlock(const std::function<void()>& block) const;

    std::shared_ptr<detail::DispatchQueueState> state_;
};

}
