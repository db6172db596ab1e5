#include "TNTailwind/TailwindPool.h"

#include "engine/QueueAwaiter.h"

#include <Platform/ProcessInfo.h>
#include <Platform/WhenAll.h>

#include <algorithm>
#include <array>

namespace TNTailwind {

namespace {

// The context of each version that this thread gave back last, only compared, never followed: a thread
// that takes it again finds the context's engine, its memory and its allocations in its own caches and
// heap, where one handed between threads at every request makes each thread free another's memory.
thread_local std::array<const TailwindJS*, 2> lastCheckedIn {};

struct LastCheckedInHere {
    const TailwindJS* context;
    bool operator()(const std::shared_ptr<TailwindJS>& candidate) const noexcept { return candidate.get() == context; }
};

Platform::Task<void> warm(std::shared_ptr<TailwindJS> context)
{
    // Made apart from the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
    detail::OnQueue preparing = detail::onQueue(context->jsQueue(), [context] { context->prepareContext(); });
    co_await preparing;
}

}

int TailwindPool::defaultContextCount()
{
    return Platform::activeProcessorCount();
}

TailwindPool::TailwindPool(Settings settings)
    : settings_(std::move(settings))
{
}

TailwindPool::~TailwindPool() = default;

std::shared_ptr<TailwindPool> TailwindPool::make(Settings settings)
{
    return std::shared_ptr<TailwindPool>(new TailwindPool(std::move(settings)));
}

TailwindPool& TailwindPool::shared()
{
    // Never destroyed: contexts come back to it from tasks that may still run while the process exits.
    static auto* pool = new std::shared_ptr<TailwindPool>(make(Settings {}));
    return **pool;
}

TailwindPool::ContextPool* TailwindPool::existingPool(TailwindVersion version) const
{
    return versions_[static_cast<std::size_t>(version)].ready.load(std::memory_order_acquire);
}

Platform::Task<TailwindPool::ContextPool*> TailwindPool::pool(TailwindVersion version)
{
    VersionPool& entry = versions_[static_cast<std::size_t>(version)];
    if (ContextPool* ready = entry.ready.load(std::memory_order_acquire))
        co_return ready;
    co_await entry.creation.wait();
    if (ContextPool* ready = entry.ready.load(std::memory_order_acquire)) {
        entry.creation.signal();
        co_return ready;
    }
    // A pool of none would make every request wait for ever.
    const int count = std::max(settings_.contextCount, 1);
    std::shared_ptr<TailwindJS> templateContext = TailwindJS::make(version, settings_.scripts);
    templateContext->jsSource();
    std::vector<std::shared_ptr<TailwindJS>> contexts;
    std::vector<Platform::Task<void>> warming;
    for (int index = 0; index < count; ++index) {
        contexts.push_back(TailwindJS::make(*templateContext));
        warming.push_back(warm(contexts.back()));
    }
    co_await Platform::whenAll(std::move(warming));
    entry.pool = std::make_unique<ContextPool>(std::move(contexts));
    entry.ready.store(entry.pool.get(), std::memory_order_release);
    entry.creation.signal();
    co_return entry.pool.get();
}

Platform::Task<std::shared_ptr<TailwindJS>> TailwindPool::acquire(TailwindVersion version)
{
    ContextPool* contexts = co_await pool(version);
    auto acquiring = contexts->acquire(LastCheckedInHere { lastCheckedIn[static_cast<std::size_t>(version)] });
    co_return co_await acquiring;
}

// A replacement made ahead of its context's recycle, handed to the pool when the context retires (it must
// not join before: the pool holds at most its count of contexts).
struct TailwindPool::Successor {
    std::mutex mutex;
    std::shared_ptr<TailwindJS> ready;
    bool retired = false;
};

void TailwindPool::checkIn(std::shared_ptr<TailwindJS> context)
{
    const std::int64_t count = context->raiseRequestCount();
    ContextPool* contexts = existingPool(context->version());
    lastCheckedIn[static_cast<std::size_t>(context->version())] = context.get();
    if (count < settings_.recycleThreshold && !context->needsReplacement() && contexts) {
        // Made at recycle time, the replacement would leave the pool one short for as long as making a
        // context takes (a millisecond or more, hundreds of requests), with a caller waiting at each
        // check-in meanwhile when every context is in use.
        if (count == settings_.recycleThreshold - std::max<std::int64_t>(1, settings_.recycleThreshold / 100))
            prepareSuccessor(*context);
        contexts->release(std::move(context));
        return;
    }
    retire(std::move(context));
}

void TailwindPool::prepareSuccessor(const TailwindJS& context)
{
    auto successor = std::make_shared<Successor>();
    {
        std::lock_guard lock(successorsMutex_);
        successors_[&context] = successor;
    }
    std::weak_ptr<TailwindPool> weak = weak_from_this();
    Platform::DispatchQueue::global(Platform::QualityOfService::utility).async([weak, successor, version = context.version()] {
        std::shared_ptr<TailwindPool> self = weak.lock();
        if (!self)
            return;
        std::shared_ptr<TailwindJS> made = TailwindJS::make(version, self->settings_.scripts);
        made->prepareContext();
        std::unique_lock lock(successor->mutex);
        if (!successor->retired) {
            successor->ready = std::move(made);
            return;
        }
        lock.unlock();
        if (ContextPool* contexts = self->existingPool(version))
            contexts->release(std::move(made));
        --self->pendingReplacements_;
    });
}

int TailwindPool::preparedReplacements()
{
    std::lock_guard lock(successorsMutex_);
    int count = 0;
    for (const auto& [context, successor] : successors_) {
        std::lock_guard readyLock(successor->mutex);
        count += successor->ready != nullptr;
    }
    return count;
}

void TailwindPool::retire(std::shared_ptr<TailwindJS> context)
{
    const TailwindVersion version = context->version();
    std::shared_ptr<Successor> successor;
    {
        std::lock_guard lock(successorsMutex_);
        if (auto found = successors_.find(context.get()); found != successors_.end()) {
            successor = std::move(found->second);
            successors_.erase(found);
        }
    }
    context->tearDown();
    if (!successor) {
        replace(version);
        return;
    }
    std::unique_lock lock(successor->mutex);
    successor->retired = true;
    if (!successor->ready) {
        ++pendingReplacements_; // joins when made
        return;
    }
    std::shared_ptr<TailwindJS> ready = std::move(successor->ready);
    lock.unlock();
    if (ContextPool* contexts = existingPool(version))
        contexts->release(std::move(ready));
}

void TailwindPool::replace(TailwindVersion version)
{
    ++pendingReplacements_;
    std::weak_ptr<TailwindPool> weak = weak_from_this();
    Platform::DispatchQueue::global(Platform::QualityOfService::utility).async([weak, version] {
        std::shared_ptr<TailwindPool> self = weak.lock();
        if (!self)
            return;
        // Reads the script anew: a replacement sees a script changed since the pool was made.
        std::shared_ptr<TailwindJS> context = TailwindJS::make(version, self->settings_.scripts);
        context->prepareContext();
        if (ContextPool* contexts = self->existingPool(version))
            contexts->release(std::move(context));
        --self->pendingReplacements_;
    });
}

}
