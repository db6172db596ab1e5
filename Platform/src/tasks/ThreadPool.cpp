#include "Platform/ThreadPool.h"

#include "Platform/ProcessInfo.h"
#include "Platform/detail/IdleSpin.h"

#include <algorithm>
#include <cassert>
#include <pthread.h>
#include <system_error>

namespace Platform {

namespace {
thread_local const ThreadPool* currentPool = nullptr;
thread_local bool inBlockingSection = false;
}

ThreadPool::ThreadPool(int threadCount)
    : width_(std::max(threadCount, 1))
    , taking_(width_)
{
    threads_.reserve(width_);
    for (int i = 0; i < width_; ++i)
        threads_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool()
{
    assert(!isCurrent());
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    unpark_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

ThreadPool& ThreadPool::shared()
{
    // Never destroyed: tasks may still be suspended on it while static destructors run at exit.
    static ThreadPool* pool = new ThreadPool(activeProcessorCount());
    return *pool;
}

bool ThreadPool::isWorkerThread()
{
    return currentPool != nullptr;
}

bool ThreadPool::isCurrent() const
{
    return currentPool == this;
}

void ThreadPool::execute(Job job)
{
    bool wake;
    {
        std::lock_guard lock(mutex_);
        assert(!stopping_ || isCurrent());
        jobs_.push_back(std::move(job));
        if (owed_ > 0)
            callStandIn();
        // A watching worker takes the job without being woken.
        wake = jobs_.size() > static_cast<std::size_t>(watching_);
    }
    if (wake)
        wake_.notify_one();
    detail::noteWorkPosted();
}

void ThreadPool::work()
{
    currentPool = this;
    pthread_setname_np(pthread_self(), "zelvo-pool");
    std::unique_lock lock(mutex_);
    auto ready = [this] { return stopping_ || !jobs_.empty(); };
    for (;;) {
        // A worker back from a blocking section makes one thread too many: the first to come here parks
        // until a blocking section needs a stand-in again.
        if (taking_ > width_ && !stopping_) {
            --taking_;
            ++parked_;
            unpark_.wait(lock, [this] { return called_ > 0 || stopping_; });
            --parked_;
            if (called_ == 0)
                return; // stopping
            --called_; // the caller counted this thread as taking jobs again
            continue;
        }
        if (!ready() && watching_ < detail::watchersPerPool) {
            ++watching_;
            detail::spinUntilReady(lock, ready);
            --watching_;
        }
        wake_.wait(lock, ready);
        if (jobs_.empty())
            return; // stopping, and nothing left to run
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr; // release what the job holds before taking the lock again
        lock.lock();
    }
}

bool ThreadPool::beginBlocking()
{
    if (inBlockingSection)
        return false; // this worker already has a stand-in
    std::lock_guard lock(mutex_);
    // While the pool stops, threads_ must not grow: the destructor is joining them.
    if (stopping_)
        return false;
    inBlockingSection = true;
    if (--taking_ >= width_)
        return true; // a worker back from its own block has not parked yet: it stays instead
    // The stand-in is called when there is work for it, now or at the next execute: woken for nothing, it
    // would only take processor time from the threads that have work.
    ++owed_;
    if (!jobs_.empty())
        callStandIn();
    return true;
}

void ThreadPool::callStandIn()
{
    if (stopping_)
        return; // the destructor is joining threads_; the remaining workers drain the queue
    --owed_;
    if (parked_ > called_) {
        ++called_;
        unpark_.notify_one();
    } else {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            return; // no thread to spare: the pool runs narrower until the block ends
        }
    }
    ++taking_;
}

void ThreadPool::endBlocking()
{
    std::lock_guard lock(mutex_);
    inBlockingSection = false;
    if (owed_ > 0)
        --owed_; // no stand-in came: the place is taken back
    ++taking_;
}

}
