#include "Platform/ThreadPool.h"

#include "Platform/ProcessInfo.h"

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
    {
        std::lock_guard lock(mutex_);
        assert(!stopping_ || isCurrent());
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ThreadPool::work()
{
    currentPool = this;
    pthread_setname_np(pthread_self(), "zelvo-pool");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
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
