#include "TNTailwind/TailwindPool.h"

#include "engine/QueueAwaiter.h"

#include <Platform/ProcessInfo.h>
#include <Platform/WhenAll.h>

#include <algorithm>
#include <array>

namespace TNTailwind {

namespace {

// The slot of each version's pool in which this thread last took or gave back a context: a thread that takes
// its context again from there finds the context's engine, its memory and its allocations in its own caches
// and heap, where one handed between threads at every request makes each thread free another's memory, and
// the slot's memory is written by this thread alone.
struct HomeSlot {
    const TailwindPool::ContextPool* pool = nullptr;
    int slot = -1;
};
thread_local std::array<HomeSlot, 2> homeSlots {};

int homeSlot(const TailwindPool::ContextPool* pool, TailwindVersion version)
{
    const HomeSlot& home = homeSlots[static_cast<std::size_t>(version)];
    return home.pool == pool ? home.slot : -1;
}

void setHomeSlot(const TailwindPool::ContextPool* pool, TailwindVersion version, int slot)
{
    if (slot >= 0)
        homeSlots[static_cast<std::size_t>(version)] = { pool, slot };
}

Platform::Task<void> warm(std::shared_ptr<TailwindJS> context)
{
    // Made apart from the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
    detail::OnQueue preparing = detail::onQueue(context->jsQueue(), [context] { context->prepareContext(); });
    co_await preparing;
}

}

// A slot is empty, holds a free context, or is held for an instant by the one thread taking or putting its
// context; `context` is touched only by that thread.
struct alignas(64) TailwindPool::ContextPool::Slot {
    enum State : int { empty, free, held };
    std::atomic<int> state = empty;
    std::shared_ptr<TailwindJS> context;
};

TailwindPool::ContextPool::ContextPool(std::vector<std::shared_ptr<TailwindJS>> contexts)
    : slots_(new Slot[std::max<std::size_t>(contexts.size(), 1)])
    , slotCount_(static_cast<int>(std::max<std::size_t>(contexts.size(), 1)))
{
    for (std::size_t index = 0; index < contexts.size(); ++index) {
        slots_[index].context = std::move(contexts[index]);
        slots_[index].state.store(Slot::free, std::memory_order_relaxed);
    }
}

TailwindPool::ContextPool::~ContextPool() = default;

std::shared_ptr<TailwindJS> TailwindPool::ContextPool::takeFrom(Slot& slot)
{
    int expected = Slot::free;
    if (slot.state.load(std::memory_order_relaxed) != Slot::free
        || !slot.state.compare_exchange_strong(expected, Slot::held, std::memory_order_acquire, std::memory_order_relaxed))
        return nullptr;
    std::shared_ptr<TailwindJS> context = std::move(slot.context);
    slot.state.store(Slot::empty, std::memory_order_release);
    return context;
}

std::shared_ptr<TailwindJS> TailwindPool::ContextPool::take(int& slot)
{
    if (slot >= 0 && slot < slotCount_) {
        if (std::shared_ptr<TailwindJS> context = takeFrom(slots_[slot]))
            return context;
    }
    const int start = slot >= 0 ? slot + 1 : 0;
    for (int step = 0; step < slotCount_; ++step) {
        const int index = (start + step) % slotCount_;
        if (std::shared_ptr<TailwindJS> context = takeFrom(slots_[index])) {
            slot = index;
            return context;
        }
    }
    slot = -1;
    return nullptr;
}

int TailwindPool::ContextPool::put(std::shared_ptr<TailwindJS>& context, int slot)
{
    auto putInto = [&](int index) {
        int expected = Slot::empty;
        Slot& target = slots_[index];
        if (target.state.load(std::memory_order_relaxed) != Slot::empty
            || !target.state.compare_exchange_strong(expected, Slot::held, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        target.context = std::move(context);
        target.state.store(Slot::free, std::memory_order_release);
        return true;
    };
    if (slot >= 0 && slot < slotCount_ && putInto(slot))
        return slot;
    for (int index = 0; index < slotCount_; ++index) {
        if (putInto(index))
            return index;
    }
    return -1;
}

int TailwindPool::ContextPool::release(std::shared_ptr<TailwindJS> context, int slot)
{
    if (waiting_.load(std::memory_order_seq_cst) == 0) {
        const int kept = put(context, slot);
        if (kept >= 0) {
            // A caller that began to wait meanwhile may have looked at the slots before this one was filled:
            // either it sees this context, or this sees it waiting (both sides write, fence, then read).
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (waiting_.load(std::memory_order_relaxed) == 0)
                return kept;
            std::unique_lock lock(mutex_);
            serveWaiters(lock);
            return kept;
        }
    }
    std::unique_lock lock(mutex_);
    if (waiters_.empty()) {
        const int kept = put(context, slot);
        if (kept < 0)
            aside_.push_back(std::move(context));
        return kept;
    }
    Waiter waiter = waiters_.front();
    waiters_.pop_front();
    waiter.awaiter->item_ = std::move(context);
    waiter.awaiter->slot_ = -1;
    serveWaiters(lock); // unlocks
    waiter.executor->resume(waiter.handle);
    return -1;
}

// With the lock held: hands free contexts to waiters while both remain, then unlocks and resumes them.
void TailwindPool::ContextPool::serveWaiters(std::unique_lock<std::mutex>& lock)
{
    std::vector<Waiter> served;
    while (!waiters_.empty()) {
        int slot = -1;
        std::shared_ptr<TailwindJS> context;
        if (!aside_.empty()) {
            context = std::move(aside_.back());
            aside_.pop_back();
        } else
            context = take(slot);
        if (!context)
            break;
        Waiter waiter = waiters_.front();
        waiters_.pop_front();
        waiter.awaiter->item_ = std::move(context);
        waiter.awaiter->slot_ = -1;
        served.push_back(waiter);
    }
    waiting_.store(waiters_.size(), std::memory_order_seq_cst);
    lock.unlock();
    for (const Waiter& waiter : served)
        waiter.executor->resume(waiter.handle);
}

bool TailwindPool::ContextPool::waitOrTake(std::coroutine_handle<> handle, Platform::Executor* executor, AcquireAwaiter& awaiter)
{
    std::lock_guard lock(mutex_);
    if (!aside_.empty()) {
        awaiter.item_ = std::move(aside_.back());
        aside_.pop_back();
        awaiter.slot_ = -1;
        return false;
    }
    // Counted as waiting before the last look at the slots: a context given back from now on either shows
    // in this look or finds this caller waiting.
    waiting_.store(waiters_.size() + 1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int slot = -1;
    if (std::shared_ptr<TailwindJS> context = take(slot)) {
        waiting_.store(waiters_.size(), std::memory_order_seq_cst);
        awaiter.item_ = std::move(context);
        awaiter.slot_ = slot;
        return false;
    }
    waiters_.push_back({ handle, executor, &awaiter });
    return true;
}

std::vector<std::shared_ptr<TailwindJS>> TailwindPool::ContextPool::availableItems() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<TailwindJS>> items = aside_;
    for (int index = 0; index < slotCount_; ++index) {
        Slot& slot = slots_[index];
        int expected = Slot::free;
        if (!slot.state.compare_exchange_strong(expected, Slot::held, std::memory_order_acquire, std::memory_order_relaxed))
            continue;
        items.push_back(slot.context);
        slot.state.store(Slot::free, std::memory_order_release);
    }
    return items;
}

std::size_t TailwindPool::ContextPool::waitingTaskCount() const
{
    std::lock_guard lock(mutex_);
    return waiters_.size();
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
    auto acquiring = contexts->acquire(homeSlot(contexts, version));
    std::shared_ptr<TailwindJS> context = co_await acquiring;
    setHomeSlot(contexts, version, acquiring.slot());
    co_return context;
}

bool TailwindPool::ContextAwaiter::await_ready()
{
    contexts_ = pool_.existingPool(version_);
    if (!contexts_) {
        acquiring_ = pool_.acquire(version_);
        making_.emplace(std::move(acquiring_).operator co_await());
        return false;
    }
    taking_.emplace(contexts_->acquire(homeSlot(contexts_, version_)));
    return taking_->await_ready();
}

std::shared_ptr<TailwindJS> TailwindPool::ContextAwaiter::await_resume()
{
    if (!taking_)
        return making_->await_resume();
    std::shared_ptr<TailwindJS> context = taking_->await_resume();
    setHomeSlot(contexts_, version_, taking_->slot());
    return context;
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
    const TailwindVersion version = context->version();
    ContextPool* contexts = existingPool(version);
    if (count < settings_.recycleThreshold && !context->needsReplacement() && contexts) {
        // Made at recycle time, the replacement would leave the pool one short for as long as making a
        // context takes (2 to 3 ms, some 400 requests of a script answering at once), with a caller waiting
        // at each check-in meanwhile when every context is in use.
        if (count == settings_.recycleThreshold - std::max<std::int64_t>(1, settings_.recycleThreshold / 20))
            prepareSuccessor(*context);
        setHomeSlot(contexts, version, contexts->release(std::move(context), homeSlot(contexts, version)));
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
        setHomeSlot(contexts, version, contexts->release(std::move(ready), homeSlot(contexts, version)));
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
