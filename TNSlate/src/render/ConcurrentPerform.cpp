#include "render/ConcurrentPerform.h"

#include <Platform/ThreadPool.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace TNSlate {

namespace {

// Shared with the helper jobs, which may start after the loop is over: they then find no index left and
// touch nothing but this state.
struct Loop {
    Loop(std::size_t count, std::size_t batch, const std::function<void(std::size_t)>& body)
        : count(count)
        , batch(batch)
        , body(&body)
    {
    }

    void run()
    {
        std::size_t ran = 0;
        for (std::size_t start; (start = next.fetch_add(batch, std::memory_order_relaxed)) < count;) {
            std::size_t end = std::min(start + batch, count);
            for (std::size_t index = start; index < end; ++index)
                (*body)(index);
            ran += end - start;
        }
        if (ran == 0)
            return;
        if (done.fetch_add(ran, std::memory_order_acq_rel) + ran == count) {
            { std::lock_guard lock(mutex); }
            allDone.notify_all();
        }
    }

    void wait()
    {
        std::unique_lock lock(mutex);
        allDone.wait(lock, [&] { return done.load(std::memory_order_acquire) == count; });
    }

    const std::size_t count;
    const std::size_t batch;
    const std::function<void(std::size_t)>* body;
    std::atomic<std::size_t> next = 0;
    std::atomic<std::size_t> done = 0;
    std::mutex mutex;
    std::condition_variable allDone;
};

}

void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body)
{
    if (iterations == 0)
        return;
    auto& pool = Platform::ThreadPool::shared();
    std::size_t threads = static_cast<std::size_t>(std::max(pool.threadCount(), 1));
    // Indices are claimed a few at a time: fewer claims, and neighbouring results written by one thread,
    // while still small enough batches that all threads end at about the same time.
    std::size_t batch = std::max<std::size_t>(1, std::min<std::size_t>(16, iterations / (threads * 8)));
    auto loop = std::make_shared<Loop>(iterations, batch, body);
    std::size_t helpers = std::min(threads - 1, iterations - 1);
    for (std::size_t i = 0; i < helpers; ++i)
        pool.execute([loop] { loop->run(); });
    loop->run();
    loop->wait();
}

}
