#include "Platform/ThreadPool.h"

#include "Platform/ProcessInfo.h"
#include "Platform/detail/IdleSpin.h"

#include <algorithm>
#include <cassert>
#include <pthread.h>

namespace Platform {

namespace {
thread_local const ThreadPool* currentPool = nullptr;
}

ThreadPool::ThreadPool(int threadCount)
{
    threadCount = std::max(threadCount, 1);
    threads_.reserve(threadCount);
    for (int i = 0; i < threadCount; ++i)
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

}
