#include "Platform/ReaderWriterQueue.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Platform {

namespace {

struct Held {
    const ReaderWriterQueue* queue;
    bool exclusive;
};

// The queues this thread holds, innermost last; a nested call on one of them runs directly. A fixed stack
// of plain values with the initial-exec model, so a hold reads it with one instruction and no guard or
// lookup call (the library is loaded with the program, not opened later); deeper nesting spills into a
// vector.
struct HeldStack {
    static constexpr std::size_t inlineCount = 16;
    Held inlineHolds[inlineCount];
    std::size_t count;
    std::vector<Held>* spilled;

    Held& at(std::size_t index) { return index < inlineCount ? inlineHolds[index] : (*spilled)[index - inlineCount]; }
};
[[gnu::tls_model("initial-exec")]] thread_local HeldStack heldByThisThread {};
// Owns the spilled holds of a thread that ever nested that deeply.
thread_local std::unique_ptr<std::vector<Held>> spilledHolds;

void push(Held held)
{
    HeldStack& stack = heldByThisThread;
    if (stack.count < HeldStack::inlineCount) {
        stack.inlineHolds[stack.count++] = held;
        return;
    }
    if (!stack.spilled) {
        spilledHolds = std::make_unique<std::vector<Held>>();
        stack.spilled = spilledHolds.get();
    }
    stack.spilled->resize(stack.count - HeldStack::inlineCount);
    stack.spilled->push_back(held);
    ++stack.count;
}

void check(int result, const char* what)
{
    if (result != 0) {
        std::fprintf(stderr, "ReaderWriterQueue: %s failed (%d)\n", what, result);
        std::abort();
    }
}

}

ReaderWriterQueue::ReaderWriterQueue(const char* label)
    : label_(label)
{
    pthread_rwlockattr_t attributes;
    check(pthread_rwlockattr_init(&attributes), "pthread_rwlockattr_init");
    // Like a barrier, a waiting writer goes before readers that arrive after it.
    check(pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP), "pthread_rwlockattr_setkind_np");
    check(pthread_rwlock_init(&lock_, &attributes), "pthread_rwlock_init");
    pthread_rwlockattr_destroy(&attributes);
}

ReaderWriterQueue::~ReaderWriterQueue()
{
    pthread_rwlock_destroy(&lock_);
}

ReaderWriterQueue::Hold::Hold(const ReaderWriterQueue& queue, Mode mode)
    : queue_(queue)
{
    HeldStack& stack = heldByThisThread;
    for (std::size_t index = 0; index < stack.count; ++index) {
        const Held& held = stack.at(index);
        if (held.queue != &queue)
            continue;
        if (mode == Mode::write && !held.exclusive)
            throw std::logic_error(std::string("ReaderWriterQueue '") + queue.label_ + "': write inside a read of the same queue would deadlock");
        return;
    }
    if (mode == Mode::write)
        check(pthread_rwlock_wrlock(&queue.lock_), "pthread_rwlock_wrlock");
    else
        check(pthread_rwlock_rdlock(&queue.lock_), "pthread_rwlock_rdlock");
    locked_ = true;
    push({ &queue, mode == Mode::write });
}

ReaderWriterQueue::Hold::~Hold()
{
    if (!locked_)
        return;
    // Holds live on the stack, so the innermost one ends first; the search is for any other order.
    HeldStack& stack = heldByThisThread;
    std::size_t index = stack.count;
    while (index-- > 0 && stack.at(index).queue != &queue_) {
    }
    for (; index + 1 < stack.count; ++index)
        stack.at(index) = stack.at(index + 1);
    --stack.count;
    pthread_rwlock_unlock(&queue_.lock_);
}

}
