#include "TNElement/HooksJS.h"

#include <TNZelvoIL/Context.h>

#include <algorithm>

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
    return clock_ ? clock_() : Platform::Date::now();
}

void Pool::evictIdleLocked(Platform::Date now, std::vector<std::shared_ptr<Runtime>>& dropped)
{
    std::erase_if(slots_, [&](Slot& slot) {
        if (slot.inUse || !slot.runtime || now.timeIntervalSinceReferenceDate - slot.lastReleased.timeIntervalSinceReferenceDate < config_.idleTime)
            return false;
        dropped.push_back(std::move(slot.runtime));
        return true;
    });
}

std::shared_ptr<Runtime> Pool::acquire(std::string_view source)
{
    const std::string_view key = trimmed(source);
    if (key.empty())
        throw Error(Error::Kind::emptySource);

    std::vector<std::shared_ptr<Runtime>> dropped;
    std::uint64_t reservation = 0;
    // The clock is read before the lock is taken (and again only after a wait): the lock is held only for the
    // slot scan, which is what callers on many threads contend for.
    Platform::Date at = now();
    const auto self = std::this_thread::get_id();
    {
        std::unique_lock lock(lock_);
        while (true) {
            evictIdleLocked(at, dropped);
            Slot* free = nullptr;
            for (auto& slot : slots_) {
                if (slot.source == key && !slot.inUse && slot.runtime) {
                    if (!free || slot.lastThread == self)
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
            const auto count = std::count_if(slots_.begin(), slots_.end(), [&](const Slot& slot) { return slot.source == key; });
            if (count < std::max(1, config_.maxPerSource)) {
                reservation = nextSlotId_++;
                slots_.push_back(Slot { reservation, nullptr, std::string(key), true, at, self });
                break;
            }
            condition_.wait(lock);
            at = now();
        }
    }
    dropped.clear();

    // Created and compiled outside the lock: a slow or endless script holds up no other caller.
    std::shared_ptr<Runtime> runtime;
    try {
        runtime = std::make_shared<Runtime>(config_.executionTimeLimit);
        runtime->prepare(key);
    } catch (...) {
        {
            std::lock_guard lock(lock_);
            std::erase_if(slots_, [&](const Slot& slot) { return slot.id == reservation; });
        }
        condition_.notify_all();
        runtime.reset();
        throw;
    }
    std::lock_guard lock(lock_);
    for (auto& slot : slots_)
        if (slot.id == reservation)
            slot.runtime = runtime;
    return runtime;
}

void Pool::release(const std::shared_ptr<Runtime>& runtime)
{
    if (!runtime)
        return;
    std::vector<std::shared_ptr<Runtime>> dropped;
    const Platform::Date at = now();
    {
        std::lock_guard lock(lock_);
        auto found = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& slot) { return slot.runtime == runtime; });
        if (found == slots_.end())
            return;
        if (runtime->isStopped()) {
            // A run stopped midway leaves the context unreliable: it is never lent again.
            dropped.push_back(std::move(found->runtime));
            slots_.erase(found);
        } else {
            found->inUse = false;
            found->lastReleased = at;
        }
        evictIdleLocked(at, dropped);
    }
    condition_.notify_all();
}

void Pool::evictIdle(Platform::Date at)
{
    std::vector<std::shared_ptr<Runtime>> dropped;
    std::lock_guard lock(lock_);
    evictIdleLocked(at, dropped);
    // `dropped` ends after the lock is given up (declared before the guard).
}

int Pool::liveCount(std::optional<std::string_view> source) const
{
    std::lock_guard lock(lock_);
    if (!source)
        return int(slots_.size());
    const auto key = trimmed(*source);
    return int(std::count_if(slots_.begin(), slots_.end(), [&](const Slot& slot) { return slot.source == key; }));
}

int Pool::inUseCount(std::optional<std::string_view> source) const
{
    std::lock_guard lock(lock_);
    const auto key = source ? std::optional<std::string_view>(trimmed(*source)) : std::nullopt;
    return int(std::count_if(slots_.begin(), slots_.end(), [&](const Slot& slot) { return slot.inUse && (!key || slot.source == *key); }));
}

std::optional<std::vector<ElementLog::LogItem>> Pool::executeHook(const std::optional<std::string>& source, const std::shared_ptr<TNZelvoIL::Context>& context)
{
    if (!source || trimmed(*source).empty())
        return std::nullopt;
    if (skipTransform.load())
        return std::nullopt;
    try {
        auto lines = withRuntime(*source, [&](Runtime& runtime) {
            runtime.transform(*source, context);
            std::vector<ElementLog::LogItem> converted;
            converted.reserve(runtime.log().size());
            for (const auto& item : runtime.log())
                converted.push_back(ElementLog::LogItem(item.value, elementLogKind(item.kind)));
            return converted;
        });
        return lines;
    } catch (const Error& error) {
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
    log = executeHook(jsSource, context).value_or(std::vector<ElementLog::LogItem> {});
}

}
