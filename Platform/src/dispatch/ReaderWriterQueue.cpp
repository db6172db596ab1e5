#include "Platform/ReaderWriterQueue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace Platform {

namespace {

struct Held {
    const ReaderWriterQueue* queue;
    bool exclusive;
};

// The queues this thread holds, innermost last; a nested call on one of them runs directly.
thread_local std::vector<Held> heldByThisThread;

void check(int result, const char* what)
{
    if (result != 0) {
        std::fprintf(stderr, "ReaderWriterQueue: %s failed (%d)\n", what, result);
        std::abort();
    }
}

}

ReaderWriterQueue::ReaderWriterQueue(std::string label)
    : label_(std::move(label))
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
    auto held = std::find_if(heldByThisThread.begin(), heldByThisThread.end(), [&](const Held& h) { return h.queue == &queue; });
    if (held != heldByThisThread.end()) {
        if (mode == Mode::write && !held->exclusive)
            throw std::logic_error("ReaderWriterQueue '" + queue.label_ + "': write inside a read of the same queue would deadlock");
        return;
    }
    if (mode == Mode::write)
        check(pthread_rwlock_wrlock(&queue.lock_), "pthread_rwlock_wrlock");
    else
        check(pthread_rwlock_rdlock(&queue.lock_), "pthread_rwlock_rdlock");
    locked_ = true;
    heldByThisThread.push_back({ &queue, mode == Mode::write });
}

ReaderWriterQueue::Hold::~Hold()
{
    if (!locked_)
        return;
    auto held = std::find_if(heldByThisThread.rbegin(), heldByThisThread.rend(), [&](const Held& h) { return h.queue == &queue_; });
    heldByThisThread.erase(std::next(held).base());
    pthread_rwlock_unlock(&queue_.lock_);
}

}
