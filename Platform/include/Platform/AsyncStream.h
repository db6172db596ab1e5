#pragma once

#include "Platform/CancellationError.h"
#include "Platform/Diagnostics.h"
#include "Platform/Task.h"

#include <coroutine>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace Platform {

/// An asynchronous sequence of values read by one consumer task, fed by a producer through its
/// Continuation. The buffer is unbounded (a stream holding more than `warningThreshold` unread items writes
/// one line). The stream ends once: the producer finishes it (normally or with an exception; unread items
/// stay readable), or the consumer ends it by being cancelled while it waits in next() or by dropping the
/// stream (unread items are discarded). The termination handler runs exactly once, on the thread that
/// ends the stream; yields after the end are discarded.
template<typename T>
class AsyncStream {
    struct State {
        std::mutex mutex;
        std::deque<T> buffer;
        bool finished = false;
        bool cancelled = false;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        Executor* waiterExecutor = nullptr;
        std::function<void()> onTermination;
        bool terminationRan = false;
        bool warned = false;

        // Called with the lock held; gives the handler to run (once) after unlocking.
        std::function<void()> takeHandler()
        {
            if (terminationRan)
                return {};
            terminationRan = true;
            return std::exchange(onTermination, {});
        }
        std::pair<std::coroutine_handle<>, Executor*> takeWaiter()
        {
            return { std::exchange(waiter, {}), std::exchange(waiterExecutor, nullptr) };
        }
    };

    static void endFromConsumer(const std::shared_ptr<State>& state)
    {
        std::function<void()> handler;
        std::pair<std::coroutine_handle<>, Executor*> waiter;
        {
            std::lock_guard lock(state->mutex);
            if (!state->finished && !state->cancelled) {
                state->cancelled = true;
                state->buffer.clear();
            }
            handler = state->takeHandler();
            waiter = state->takeWaiter();
        }
        if (handler)
            handler();
        if (waiter.first)
            waiter.second->resume(waiter.first);
    }

public:
    static constexpr std::size_t warningThreshold = 10000;

    class Continuation {
    public:
        /// False when the stream has ended: the value was discarded.
        bool yield(T value) const
        {
            std::pair<std::coroutine_handle<>, Executor*> waiter;
            bool warn = false;
            {
                std::lock_guard lock(state_->mutex);
                if (state_->finished || state_->cancelled)
                    return false;
                state_->buffer.push_back(std::move(value));
                if (state_->buffer.size() > warningThreshold && !state_->warned)
                    warn = state_->warned = true;
                waiter = state_->takeWaiter();
            }
            if (warn)
                printLine("AsyncStream: more than 10000 items wait for a consumer that does not keep up");
            if (waiter.first)
                waiter.second->resume(waiter.first);
            return true;
        }
        /// Ends the stream: normally, or with `error` for the consumer once it has read what was yielded.
        /// Ending an ended stream does nothing.
        void finish(std::exception_ptr error = nullptr) const
        {
            std::function<void()> handler;
            std::pair<std::coroutine_handle<>, Executor*> waiter;
            {
                std::lock_guard lock(state_->mutex);
                if (state_->finished || state_->cancelled)
                    return;
                state_->finished = true;
                state_->error = error;
                handler = state_->takeHandler();
                waiter = state_->takeWaiter();
            }
            if (handler)
                handler();
            if (waiter.first)
                waiter.second->resume(waiter.first);
        }
        /// Installs the handler; it runs at once when the stream has ended already.
        void onTermination(std::function<void()> handler) const
        {
            {
                std::lock_guard lock(state_->mutex);
                if (!state_->terminationRan) {
                    state_->onTermination = std::move(handler);
                    return;
                }
            }
            handler();
        }
        bool isTerminated() const
        {
            std::lock_guard lock(state_->mutex);
            return state_->finished || state_->cancelled;
        }

    private:
        friend class AsyncStream;
        explicit Continuation(std::shared_ptr<State> state) : state_(std::move(state)) { }
        std::shared_ptr<State> state_;
    };

    /// A new stream and the continuation that feeds it.
    static std::pair<AsyncStream, Continuation> make()
    {
        auto state = std::make_shared<State>();
        return { AsyncStream(state), Continuation(state) };
    }

    AsyncStream(AsyncStream&& other) noexcept : state_(std::exchange(other.state_, {})) { }
    AsyncStream& operator=(AsyncStream&& other) noexcept
    {
        if (this != &other) {
            if (state_)
                endFromConsumer(state_);
            state_ = std::exchange(other.state_, {});
        }
        return *this;
    }
    /// Dropping the stream ends it.
    ~AsyncStream()
    {
        if (state_)
            endFromConsumer(state_);
    }

    struct NextAwaiter {
        std::shared_ptr<State> state;
        std::optional<std::stop_callback<std::function<void()>>> onCancel {};

        bool await_ready()
        {
            std::lock_guard lock(state->mutex);
            return !state->buffer.empty() || state->finished || state->cancelled;
        }
        template<typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting)
        {
            TaskContext& context = contextOf(awaiting);
            // Registered before the waiter: a cancellation that fires right away finds nobody to resume.
            onCancel.emplace(context.stopToken, std::function<void()>([state = state] { endFromConsumer(state); }));
            std::lock_guard lock(state->mutex);
            if (!state->buffer.empty() || state->finished || state->cancelled)
                return false;
            state->waiter = awaiting;
            state->waiterExecutor = context.executor;
            return true;
        }
        /// The next value; absent at a normal end. Throws the producer's exception, or CancellationError
        /// when the consumer ended the stream.
        std::optional<T> await_resume()
        {
            onCancel.reset();
            std::lock_guard lock(state->mutex);
            if (!state->buffer.empty()) {
                T value = std::move(state->buffer.front());
                state->buffer.pop_front();
                return value;
            }
            if (state->cancelled)
                throw CancellationError();
            if (state->error)
                std::rethrow_exception(state->error);
            return std::nullopt;
        }
    };

    /// `co_await stream.next()` in a Platform task: the next value, or absent once the stream ended.
    NextAwaiter next() { return NextAwaiter { state_ }; }

private:
    explicit AsyncStream(std::shared_ptr<State> state) : state_(std::move(state)) { }
    std::shared_ptr<State> state_;
};

}
