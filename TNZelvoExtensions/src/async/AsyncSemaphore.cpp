/*
 * A counting semaphore for coroutines that suspends tasks instead of blocking threads. Each wait
 * takes one from the value; below zero the task joins a linked list, and signal() adds one and
 * resumes the oldest. Starting from 1, three waits give 0, -1 and -2 with two tasks queued. The
 * value, list and suspension states change only under the lock, and tasks are resumed after it is
 * released.
 */
#include "TNZelvoExtensions/AsyncSemaphore.h"

#include <cstdio>
#include <cstdlib>

namespace TNZelvoExtensions {

namespace {

[[noreturn]] void stop(const char* message)
{
    std::fprintf(stderr, "AsyncSemaphore: %s\n", message);
    std::abort();
}

}

AsyncSemaphore::AsyncSemaphore(std::int64_t value)
    : value_(value)
{
    if (value < 0)
        stop("created with a negative value");
}

AsyncSemaphore::~AsyncSemaphore()
{
    std::lock_guard lock(lock_);
    if (oldest_)
        stop("destroyed while tasks wait on it");
}

// The list runs through the suspensions themselves, so each must stay at its address until it is
// unlinked.
void AsyncSemaphore::enqueue(Suspension& suspension)
{
    suspension.older = newest_;
    suspension.newer = nullptr;
    if (newest_)
        newest_->newer = &suspension;
    else
        oldest_ = &suspension;
    newest_ = &suspension;
    suspension.queued = true;
}

// At either end of the list, newest_ or oldest_ stands in for the missing neighbour.
void AsyncSemaphore::unlink(Suspension& suspension)
{
    (suspension.newer ? suspension.newer->older : newest_) = suspension.older;
    (suspension.older ? suspension.older->newer : oldest_) = suspension.newer;
    suspension.newer = suspension.older = nullptr;
    suspension.queued = false;
}

// Returning false lets the task go on at once with its unit.
bool AsyncSemaphore::suspend(Suspension& suspension, std::coroutine_handle<> awaiting, Platform::Executor* executor)
{
    std::lock_guard lock(lock_);
    if (--value_ >= 0)
        return false;
    suspension.state = Suspension::State::suspended;
    suspension.handle = awaiting;
    suspension.executor = executor;
    enqueue(suspension);
    return true;
}

bool AsyncSemaphore::CancellableWaitAwaiter::suspend(std::coroutine_handle<> awaiting, const Platform::TaskContext& context)
{
    std::lock_guard lock(semaphore_.lock_);
    if (--semaphore_.value_ >= 0) {
        if (context.stopToken.stop_requested()) {
            ++semaphore_.value_; // the unit is not consumed
            cancelled_ = true;
        }
        return false;
    }
    suspension_.state = Suspension::State::pending;
    // Runs the handler at once, on this thread, when the task is already cancelled.
    onCancel_.emplace(context.stopToken, OnCancel { this });
    // The handler ran inside emplace(): cancel() took the lock again on this thread, which
    // therefore has to be recursive, and gave the unit back.
    if (suspension_.state == Suspension::State::cancelled) {
        cancelled_ = true;
        return false;
    }
    suspension_.state = Suspension::State::suspendedUnlessCancelled;
    suspension_.handle = awaiting;
    suspension_.executor = context.executor;
    semaphore_.enqueue(suspension_);
    return true;
}

void AsyncSemaphore::CancellableWaitAwaiter::await_resume()
{
    // Outside the lock: removing the handler waits for a run of it in progress on another thread.
    onCancel_.reset();
    if (cancelled_ || suspension_.resumedByCancellation)
        throw Platform::CancellationError();
}

void AsyncSemaphore::cancel(Suspension& suspension)
{
    std::unique_lock lock(lock_);
    if (suspension.queued) {
        unlink(suspension);
        // Gives back what the wait took, so the value again matches the tasks still queued.
        ++value_;
        suspension.resumedByCancellation = true;
        std::coroutine_handle<> handle = suspension.handle;
        Platform::Executor* executor = suspension.executor;
        lock.unlock();
        executor->resume(handle);
    } else if (suspension.state == Suspension::State::pending) {
        ++value_;
        suspension.state = Suspension::State::cancelled;
    }
    // Otherwise signal() has already taken the task off the queue: it proceeds as signalled.
}

bool AsyncSemaphore::signal()
{
    std::unique_lock lock(lock_);
    ++value_;
    Suspension* oldest = oldest_;
    if (!oldest)
        return false;
    unlink(*oldest);
    // Copied under the lock, because the suspension may be gone as soon as its task runs again.
    std::coroutine_handle<> handle = oldest->handle;
    Platform::Executor* executor = oldest->executor;
    lock.unlock();
    executor->resume(handle);
    return true;
}

std::int64_t AsyncSemaphore::value() const
{
    std::lock_guard lock(lock_);
    return value_;
}

}
