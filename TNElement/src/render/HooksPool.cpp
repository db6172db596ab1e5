/*
 * Lends compiled hook runtimes to callers and takes them back for reuse, keyed by the trimmed
 * source text and spread over shards that each have a lock. acquire hands out an idle runtime,
 * reserves a slot and compiles a new one, or waits until a place opens; release marks the slot
 * idle or drops a stopped runtime. Both also clear out runtimes that have been idle too long, once
 * the time in nextEviction_ is reached. Runtimes are compiled and destroyed with no shard lock
 * held. executeHook runs one hook on a lent runtime, converts its log and turns script errors into
 * ElementHooksError.
 */
#include "TNElement/HooksJS.h"

#include <TNZelvoIL/Context.h>

#include <algorithm>
#include <ctime>
#include <limits>

namespace TNElement::HooksJS {

namespace {

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

ElementLog::Kind elementLogKind(LogItem::Kind kind)
{
    switch (kind) {
    case LogItem::Kind::log: return ElementLog::Kind::log;
    case LogItem::Kind::info: return ElementLog::Kind::info;
    case LogItem::Kind::warn: return ElementLog::Kind::warn;
    case LogItem::Kind::error: return ElementLog::Kind::error;
    case LogItem::Kind::exception: return ElementLog::Kind::exception;
    }
    return ElementLog::Kind::log;
}

}

Pool::Pool(Config config, Clock clock)
    : config_(config)
    , clock_(std::move(clock))
    , nextEviction_(std::numeric_limits<double>::infinity())
{
}

Pool::~Pool() = default;

Pool& Pool::shared()
{
    // Never destroyed: renders may still run while the process exits.
    static Pool* pool = new Pool(Config { 10, 30.0, defaultExecutionTimeLimit });
    return *pool;
}

Platform::Date Pool::now() const
{
    if (clock_)
        return clock_();
    // Idle times are tens of seconds: the clock's coarse form (a few milliseconds' steps) serves, read
    // without the hardware counter, which costs tens of nanoseconds on a virtual machine at every call.
    timespec coarse {};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &coarse) != 0)
        return Platform::Date::now();
    return Platform::Date::fromUnixTime(double(coarse.tv_sec) + double(coarse.tv_nsec) / 1e9);
}

// Lowers nextEviction_ to due unless it is already earlier. With 130 stored, 120 replaces it and
// 140 changes nothing. A failed exchange reloads next, so the loop ends as soon as another thread
// has stored an earlier time.
void Pool::noteDue(double due)
{
    double next = nextEviction_.load(std::memory_order_relaxed);
    while (due < next && !nextEviction_.compare_exchange_weak(next, due, std::memory_order_relaxed)) { }
}

// The caller holds shard.lock. Expired runtimes are moved to dropped, not destroyed here, so that
// the caller can let them go after unlocking.
void Pool::evictIdleLocked(Shard& shard, Platform::Date now, std::vector<std::shared_ptr<Runtime>>& dropped)
{
    std::erase_if(shard.slots, [&](Slot& slot) {
        if (slot.inUse || !slot.runtime)
            return false;
        // With an idle time of 30, a runtime released at 100 is kept at 129, with 130 noted as
        // due, and dropped at 130.
        if (now.timeIntervalSinceReferenceDate - slot.lastReleased.timeIntervalSinceReferenceDate < config_.idleTime) {
            noteDue(slot.lastReleased.timeIntervalSinceReferenceDate + config_.idleTime);
            return false;
        }
        dropped.push_back(std::move(slot.runtime));
        return true;
    });
}

void Pool::evictIdle(Platform::Date at)
{
    // Forgotten first: each shard notes again what it keeps, and so does a release meanwhile.
    nextEviction_.store(std::numeric_limits<double>::infinity(), std::memory_order_relaxed);
    std::vector<std::shared_ptr<Runtime>> dropped;
    for (auto& shard : shards_) {
        bool wake = false;
        {
            std::lock_guard lock(shard.lock);
            const auto before = dropped.size();
            evictIdleLocked(shard, at, dropped);
            wake = dropped.size() != before && shard.waiting > 0;
        }
        // Waiters for different sources share the shard's condition, so waking just one could pick
        // a thread that still has to wait.
        if (wake)
            shard.condition.notify_all();
    }
    // `dropped` ends here, with no lock held.
}

void Pool::evictIfDue(Platform::Date at)
{
    if (at.timeIntervalSinceReferenceDate >= nextEviction_.load(std::memory_order_relaxed))
        evictIdle(at);
}

// The returned runtime stays marked as in use until it is given to release; until then it counts
// towards the limit of its source.
std::shared_ptr<Runtime> Pool::acquire(std::string_view source)
{
    const std::string_view key = trimmed(source);
    if (key.empty())
        throw Error(Error::Kind::emptySource);
    const std::size_t hash = std::hash<std::string_view> {}(key);
    Shard& shard = shardOf(hash);

    // The clock is read before any lock is taken (and again only after a wait).
    Platform::Date at = now();
    evictIfDue(at);
    std::uint64_t reservation = 0;
    const auto self = std::this_thread::get_id();
    {
        std::unique_lock lock(shard.lock);
        while (true) {
            Slot* free = nullptr;
            int count = 0;
            for (auto& slot : shard.slots) {
                // The hash is compared first, which spares most string comparisons; the text
                // decides, since two sources may share a hash.
                if (slot.hash != hash || slot.source != key)
                    continue;
                ++count;
                // Takes the first idle runtime but goes on looking for one this thread used last,
                // and stops there. Leaving early cuts count short, which does no harm because
                // count matters only when nothing is free. A slot without a runtime is still being
                // compiled and cannot be lent.
                if (!slot.inUse && slot.runtime && (!free || slot.lastThread == self)) {
                    free = &slot;
                    if (slot.lastThread == self)
                        break;
                }
            }
            if (free) {
                free->inUse = true;
                free->lastThread = self;
                return free->runtime;
            }
            // A configured limit of zero or less counts as one, since otherwise the first caller
            // would wait for a slot that nobody holds.
            if (count < std::max(1, config_.maxPerSource)) {
                // The slot goes in before its runtime exists, so that callers arriving during the
                // compile count it. It is found again by id, because other threads may add or
                // erase slots while the lock is released.
                reservation = nextSlotId_.fetch_add(1, std::memory_order_relaxed);
                shard.slots.push_back(Slot { reservation, nullptr, std::string(key), hash, true, at, self });
                break;
            }
            ++shard.waiting;
            // Waking promises nothing: the loop scans the slots afresh, as another thread may have
            // taken the place or the wake-up may have been meant for another source.
            shard.condition.wait(lock);
            --shard.waiting;
            at = now();
            if (at.timeIntervalSinceReferenceDate >= nextEviction_.load(std::memory_order_relaxed)) {
                // Only this shard: another one's lock is never taken while this one is held.
                std::vector<std::shared_ptr<Runtime>> dropped;
                evictIdleLocked(shard, at, dropped);
                // The lock is let go while the expired runtimes are destroyed. The slots may
                // change meanwhile, which the next pass of the loop takes into account.
                lock.unlock();
                dropped.clear();
                lock.lock();
            }
        }
    }

    // Created and compiled outside the lock: a slow or endless script holds up no other caller.
    std::shared_ptr<Runtime> runtime;
    try {
        runtime = std::make_shared<Runtime>(config_.executionTimeLimit);
        // Lets release find the shard without the source text.
        runtime->poolKeyHash_ = hash;
        runtime->prepare(key);
    } catch (...) {
        {
            // The reservation has to go, or it would use up a place for good. Waiters are then
            // woken to try for themselves, and the error goes on to the caller.
            std::lock_guard lock(shard.lock);
            std::erase_if(shard.slots, [&](const Slot& slot) { return slot.id == reservation; });
        }
        shard.condition.notify_all();
        runtime.reset();
        throw;
    }
    std::lock_guard lock(shard.lock);
    // The slot is still there: eviction passes over slots in use, and no other caller has this
    // runtime to release.
    for (auto& slot : shard.slots)
        if (slot.id == reservation)
            slot.runtime = runtime;
    return runtime;
}

void Pool::release(const std::shared_ptr<Runtime>& runtime)
{
    if (!runtime)
        return;
    Shard& shard = shardOf(runtime->poolKeyHash_);
    // Declared outside the locked block so that a stopped runtime is destroyed after the lock is
    // released.
    std::shared_ptr<Runtime> dropped;
    const Platform::Date at = now();
    bool wake = false;
    {
        std::lock_guard lock(shard.lock);
        auto found = std::find_if(shard.slots.begin(), shard.slots.end(), [&](const Slot& slot) { return slot.runtime == runtime; });
        // A runtime that is no longer in the pool is ignored.
        if (found == shard.slots.end())
            return;
        if (runtime->isStopped()) {
            // A run stopped midway leaves the context unreliable: it is never lent again.
            dropped = std::move(found->runtime);
            shard.slots.erase(found);
        } else {
            found->inUse = false;
            found->lastReleased = at;
            noteDue(at.timeIntervalSinceReferenceDate + config_.idleTime);
        }
        // Both branches make room: an idle runtime can be lent, and an erased slot leaves a place
        // for a new one.
        wake = shard.waiting > 0;
    }
    if (wake)
        shard.condition.notify_all();
    // Must follow the unlocking, because eviction takes the lock of each shard in turn, this one
    // included.
    evictIfDue(at);
}

int Pool::countSlots(std::optional<std::string_view> source, bool inUseOnly) const
{
    // Slots still being compiled are counted, as in use too. The shards are locked one after
    // another, so a total over all of them is not a picture of a single moment while other threads
    // are at work.
    auto countIn = [&](const Shard& shard, auto&& matches) {
        std::lock_guard lock(shard.lock);
        return int(std::count_if(shard.slots.begin(), shard.slots.end(), [&](const Slot& slot) { return (!inUseOnly || slot.inUse) && matches(slot); }));
    };
    if (source) {
        // Trimming and hashing must match acquire, or the wrong shard would be searched.
        const std::string_view key = trimmed(*source);
        const std::size_t hash = std::hash<std::string_view> {}(key);
        return countIn(shards_[hash % shardCount], [&](const Slot& slot) { return slot.hash == hash && slot.source == key; });
    }
    int count = 0;
    for (const auto& shard : shards_)
        count += countIn(shard, [](const Slot&) { return true; });
    return count;
}

int Pool::liveCount(std::optional<std::string_view> source) const { return countSlots(source, false); }

int Pool::inUseCount(std::optional<std::string_view> source) const { return countSlots(source, true); }

// An empty result means that no hook ran, because the source is missing or blank or hooks are
// switched off. A hook that ran without logging gives an empty list instead.
std::optional<std::vector<ElementLog::LogItem>> Pool::executeHook(const std::optional<std::string>& source, const std::shared_ptr<TNZelvoIL::Context>& context)
{
    if (!source || trimmed(*source).empty())
        return std::nullopt;
    if (skipTransform.load())
        return std::nullopt;
    try {
        auto lines = withRuntime(*source, [&](Runtime& runtime) {
            // The runtime was prepared with the trimmed text, which is also the key transform
            // compares, so passing the full source does not compile it again.
            runtime.transform(*source, context);
            std::vector<ElementLog::LogItem> converted;
            converted.reserve(runtime.log().size());
            // The lines are copied while the runtime is still lent, since its next transform
            // clears the log.
            for (const auto& item : runtime.log())
                converted.push_back(ElementLog::LogItem(item.value, elementLogKind(item.kind)));
            return converted;
        });
        return lines;
    } catch (const Error& error) {
        // Exceptions of other types pass through unchanged.
        switch (error.kind()) {
        case Error::Kind::emptySource: return std::nullopt;
        case Error::Kind::failedToCreateJSContext: throw ElementHooksError(ElementHooksError::Kind::failedToCreateJSContext);
        case Error::Kind::noExports: throw ElementHooksError(ElementHooksError::Kind::noExports);
        case Error::Kind::noTransformHook: throw ElementHooksError(ElementHooksError::Kind::noTransformHook);
        case Error::Kind::parsingError: throw ElementHooksError::parsingError(error.description());
        }
        throw;
    }
}

}

namespace TNElement {

namespace {

std::string hooksErrorText(ElementHooksError::Kind kind)
{
    switch (kind) {
    case ElementHooksError::Kind::parsingError: return "The hook script failed";
    case ElementHooksError::Kind::noSourceJS: return "The element has no hook script";
    case ElementHooksError::Kind::failedToCreateJSContext: return "No script context could be created for the hook script";
    case ElementHooksError::Kind::noTemplates: return "The element has no templates";
    case ElementHooksError::Kind::noExports: return "The hook script's context has no exports object";
    case ElementHooksError::Kind::noTransformHook: return "The hook script has no transformHook";
    }
    return "Hook script error";
}

}

ElementHooksError::ElementHooksError(Kind kind)
    : std::runtime_error(hooksErrorText(kind))
    , kind_(kind)
{
}

ElementHooksError::ElementHooksError(Kind kind, std::string description)
    : std::runtime_error(description)
    , kind_(kind)
    , description_(std::move(description))
{
}

std::optional<std::vector<ElementLog::LogItem>> executeHook(const std::optional<std::string>& source, const std::shared_ptr<TNZelvoIL::Context>& context)
{
    return HooksJS::Pool::shared().executeHook(source, context);
}

void ElementHooks::run(const std::shared_ptr<TNZelvoIL::Context>& context)
{
    if (!jsSource)
        throw ElementHooksError(ElementHooksError::Kind::noSourceJS);
    // Assigned after the hook has succeeded, so a throw leaves the previous log in place. A
    // missing source is an error above, while a blank one or a skipped run gives an empty log.
    log = executeHook(jsSource, context).value_or(std::vector<ElementLog::LogItem> {});
}

}
