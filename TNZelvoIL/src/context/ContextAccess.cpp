/*
 * Reads and writes single values along the chain of contexts. A read takes the nearest match and
 * asks the parent while still inside the child's read; a write climbs to the first context that
 * has no parent or overrides the key, and is stored there. The templates at the top map each C++
 * type to a conversion, a default and a way of storing, and all writes end in updateValue. The
 * second half keeps hashes of the values and a generation number per context, from which a reader
 * can tell by one comparison whether a chain is still the one it saw.
 */
#include "TNZelvoIL/Context.h"

#include "TNZelvoIL/TNElementValue.h"

#include <Platform/Diagnostics.h>
#include <Platform/CodingError.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace TNZelvoIL {

using Platform::AnyValue;
using namespace TNZelvoExtensions;

namespace {

// The monotonic clock is unaffected by changes of the wall time, so differences between two
// readings are usable as durations. The seconds are widened before the multiplication so that it
// runs in 64 bits.
std::uint64_t uptimeNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}

// One hook serves every context in the process.
Context::TimingHook Context::recordAccessQueue;

// An empty function switches the recording off.
void Context::TimingHook::set(std::function<void(std::uint64_t)> callback)
{
    std::lock_guard lock(mutex_);
    // Tested before the move below, after which the argument's state is unspecified.
    isSet_.store(static_cast<bool>(callback), std::memory_order_release);
    callback_ = std::move(callback);
}

// The callback is copied under the mutex and called outside it, so it may itself call set. A copy
// already taken can still run once after set has replaced it.
void Context::TimingHook::record(std::uint64_t nanoseconds) const
{
    std::function<void(std::uint64_t)> callback;
    {
        std::lock_guard lock(mutex_);
        callback = callback_;
    }
    // Another thread may have cleared the hook since the caller checked isSet.
    if (callback)
        callback(nanoseconds);
}

// Runs the block under this context's read lock, or with no lock while bypassAccessQueue is set.
// The recorded time covers both waiting for the lock and the block. A fallback to the parent is
// recorded for itself and again within the child's time, and the parent's record is made while the
// child's read is still held.
template <typename F>
auto Context::runOnAccessQueue(F&& block) const
{
    if (bypassAccessQueue.load(std::memory_order_relaxed))
        return block();
    if (recordAccessQueue.isSet()) {
        std::uint64_t start = uptimeNanoseconds();
        auto result = accessQueue_.read(block);
        recordAccessQueue.record(uptimeNanoseconds() - start);
        return result;
    }
    return accessQueue_.read(block);
}

// The parent's lookup runs inside this context's read, so locks are taken from child to parent only.
template <typename R, typename F>
std::optional<R> Context::lookUpKey(const std::string& key, F& convert) const
{
    // The nearest entry ends the search whatever it converts to: a text in the child that converts
    // to 0 hides a number in the parent.
    return runOnAccessQueue([&]() -> std::optional<R> {
        if (auto found = values_.find(key); found != values_.end())
            return convert(found->second);
        if (auto parent = parentContext_.lock())
            return parent->lookUpKey<R>(key, convert);
        return std::nullopt;
    });
}

// Unlike lookUpKey, an entry of another type does not end the search. If the child holds a text
// under a key and the parent a colour, reading a colour finds the parent's, while reading a string
// finds the child's.
template <typename T>
std::optional<T> Context::lookUpTyped(const std::string& key) const
{
    return runOnAccessQueue([&]() -> std::optional<T> {
        if (auto found = values_.find(key); found != values_.end()) {
            if (const T* payload = found->second.template payload<T>())
                return *payload;
        }
        if (auto parent = parentContext_.lock())
            return parent->lookUpTyped<T>(key);
        return std::nullopt;
    });
}

// The requested type selects both the conversion and the default for a key that no level holds.
template <ContextAccessible T>
T Context::value(const std::string& key) const
{
    if constexpr (std::is_same_v<T, std::optional<ContextValue>>) {
        auto convert = [](const ContextValue& value) { return value; };
        return lookUpKey<ContextValue>(key, convert);
    } else if constexpr (std::is_same_v<T, std::optional<AnyValue>>) {
        auto convert = [](const ContextValue& value) { return value.rawValue<AnyValue>(); };
        // The lookup's optional wraps the conversion's own. Flattened here, a missing key and a
        // stored value without a raw form both read as none.
        return lookUpKey<std::optional<AnyValue>>(key, convert).value_or(std::nullopt);
    } else if constexpr (std::is_same_v<T, bool>) {
        auto convert = [](const ContextValue& value) { return value.boolValue(); };
        return lookUpKey<bool>(key, convert).value_or(false);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        auto convert = [](const ContextValue& value) { return value.intValue(); };
        return lookUpKey<std::int64_t>(key, convert).value_or(0);
    } else if constexpr (std::is_same_v<T, float>) {
        auto convert = [](const ContextValue& value) { return value.floatValue(); };
        return lookUpKey<float>(key, convert).value_or(0.0f);
    } else if constexpr (std::is_same_v<T, std::string>) {
        auto convert = [](const ContextValue& value) { return value.stringValue(); };
        return lookUpKey<std::string>(key, convert).value_or(std::string());
    } else if constexpr (std::is_same_v<T, Platform::Date>) {
        auto convert = [](const ContextValue& value) { return value.dateValue(); };
        if (auto found = lookUpKey<Platform::Date>(key, convert))
            return *found;
        // The default is the time of the call, so two reads of a missing key can differ.
        return Platform::Date::now();
    } else {
        // Colours, links, theme records and responsive values: their default-made value is the read default.
        if (auto found = lookUpTyped<T>(key))
            return std::move(*found);
        return T {};
    }
}

// The type selects the kind of value stored. Types not named in a branch are stored as responsive
// values, so a new type needs its own branch before the last one.
template <ContextAccessible T>
void Context::setValue(const std::string& key, T value)
{
    if constexpr (std::is_same_v<T, std::optional<ContextValue>>)
        updateValue(std::move(value), key);
    else if constexpr (std::is_same_v<T, std::optional<AnyValue>>)
        writeAnyValue(key, value);
    else if constexpr (std::is_same_v<T, bool>)
        updateValue(ContextValue::bool_(value), key);
    else if constexpr (std::is_same_v<T, std::int64_t>)
        updateValue(ContextValue::integer(value), key);
    else if constexpr (std::is_same_v<T, float>) {
        // A value that is not finite could never be saved: refused with the conversion's line.
        if (!std::isfinite(value)) {
            // Called only for the line it reports; the result is dropped, and the value stored
            // before stays.
            ContextValue::converted(AnyValue(value), ContextValue::Conversion::plain, key);
            return;
        }
        updateValue(ContextValue::float_(value), key);
    } else if constexpr (std::is_same_v<T, std::string>)
        updateValue(ContextValue::string(std::move(value)), key);
    else if constexpr (std::is_same_v<T, Platform::Date>) {
        // Dates are refused like floats, judged by their interval.
        if (!std::isfinite(value.timeIntervalSinceReferenceDate)) {
            ContextValue::converted(AnyValue(value), ContextValue::Conversion::plain, key);
            return;
        }
        updateValue(ContextValue::date(value), key);
    } else if constexpr (std::is_same_v<T, Platform::Color>)
        updateValue(ContextValue::color(value), key);
    else if constexpr (std::is_same_v<T, TNLinkInfo>)
        updateValue(ContextValue::link(std::move(value)), key);
    else if constexpr (std::is_same_v<T, TNThemeColorValue>)
        updateValue(ContextValue::themeColor(std::move(value)), key);
    else if constexpr (std::is_same_v<T, TNThemeSpacingValue>)
        updateValue(ContextValue::themeSpacing(std::move(value)), key);
    else if constexpr (std::is_same_v<T, TNThemeShadowValue>)
        updateValue(ContextValue::themeShadow(std::move(value)), key);
    else if constexpr (std::is_same_v<T, TNThemeBorderWidthValue>)
        updateValue(ContextValue::themeBorderWidth(std::move(value)), key);
    else if constexpr (std::is_same_v<T, TNThemeBorderRadiusValue>)
        updateValue(ContextValue::themeBorderRadius(std::move(value)), key);
    else
        updateValue(ContextValue::responsive(std::move(value)), key);
}

// None removes the key. A context value is stored as it is, an element value is unwrapped first,
// and the rest is converted. If the conversion fails, the failure is printed and the stored value
// stays.
void Context::writeAnyValue(const std::string& key, const std::optional<AnyValue>& value)
{
    if (!value) {
        updateValue(std::nullopt, key);
        return;
    }
    if (const auto* contextValue = value->as<ContextValue>()) {
        updateValue(*contextValue, key);
        return;
    }
    AnyValue plain = *value;
    // An element value that holds nothing is written as empty text, not treated as a removal.
    if (const auto* elementValue = value->as<TNElementValue>())
        plain = elementValue->value.value_or(AnyValue(std::string()));
    if (auto converted = ContextValue::converted(plain, ContextValue::Conversion::plain, key)) {
        updateValue(std::move(*converted), key);
        return;
    }
    // Made only for its message; it is not thrown, so callers do not learn of the failure.
    Platform::EncodingError error(Platform::EncodingError::Kind::invalidValue, {}, "Unknown value type");
    Platform::printLine("ERROR ENCODING " + plain.description() + " VALUE INTO CONTEXT! " + error.what());
}

// None removes the key. The write moves up while there is a live parent and the key is not
// overridden. From a child over a page over a root, with "title" overridden in the page alone, a
// "title" written to the child is stored in the page.
void Context::updateValue(std::optional<ContextValue> value, const std::string& key)
{
    // Deciding the redirection under the exclusive lock keeps it in step with override changes; the
    // parent's write runs after this lock is released.
    std::shared_ptr<Context> redirectTo;
    bool changed = false;
    // Most contexts are never observed: their value is then moved in, not copied for an event no one gets.
    const bool observed = changedValueSubject_.mayHaveSubscribers();
    accessQueue_.write([&] {
        if (auto parent = parentContext_.lock(); parent && !globalPropertyOverrides_.contains(key)) {
            redirectTo = std::move(parent);
            return;
        }
        // Removing a missing key and writing an equal value both count as no change and leave the
        // table alone.
        auto stored = values_.find(key);
        if (stored == values_.end())
            changed = value.has_value();
        else
            changed = !value || !(stored->second == *value);
        if (!changed)
            return;
        dropValueHash(key);
        if (!value) {
            // The iterator is valid here: a missing key with no value has already returned as
            // unchanged.
            values_.erase(stored);
            return;
        }
        // The event sent after the lock still needs the value when someone observes. Otherwise it
        // is moved out, and nothing below reads it again.
        ContextValue written = observed ? ContextValue(*value) : std::move(*value);
        if (stored != values_.end())
            stored->second = std::move(written);
        else
            values_.emplace(key, std::move(written));
    });
    if (redirectTo) {
        // Nothing was moved from the value on this path. The context that finally stores it sends
        // the event and the notification; this one sends neither.
        redirectTo->updateValue(std::move(value), key);
        return;
    }
    // Observers hear of every write that ends in this context, even one that changes nothing,
    // while the persistable notification needs a real change. Both run outside the lock, so a
    // receiver may use the context again.
    if (observed)
        changedValueSubject_.send(ValueChange { key, std::move(value) });
    if (changed)
        notePersistableChange();
}

// The templates are defined in this source file, so code elsewhere links only against the types
// listed here. A new type needs a line in this list and in the setValue list below.
template std::optional<ContextValue> Context::value(const std::string&) const;
template bool Context::value(const std::string&) const;
template std::int64_t Context::value(const std::string&) const;
template float Context::value(const std::string&) const;
template std::string Context::value(const std::string&) const;
template Platform::Date Context::value(const std::string&) const;
template Platform::Color Context::value(const std::string&) const;
template TNLinkInfo Context::value(const std::string&) const;
template TNThemeColorValue Context::value(const std::string&) const;
template TNThemeSpacingValue Context::value(const std::string&) const;
template TNThemeShadowValue Context::value(const std::string&) const;
template TNThemeBorderWidthValue Context::value(const std::string&) const;
template TNThemeBorderRadiusValue Context::value(const std::string&) const;
template ResponsiveContextValue Context::value(const std::string&) const;
template std::optional<AnyValue> Context::value(const std::string&) const;

template void Context::setValue(const std::string&, std::optional<ContextValue>);
template void Context::setValue(const std::string&, bool);
template void Context::setValue(const std::string&, std::int64_t);
template void Context::setValue(const std::string&, float);
template void Context::setValue(const std::string&, std::string);
template void Context::setValue(const std::string&, Platform::Date);
template void Context::setValue(const std::string&, Platform::Color);
template void Context::setValue(const std::string&, TNLinkInfo);
template void Context::setValue(const std::string&, TNThemeColorValue);
template void Context::setValue(const std::string&, TNThemeSpacingValue);
template void Context::setValue(const std::string&, TNThemeShadowValue);
template void Context::setValue(const std::string&, TNThemeBorderWidthValue);
template void Context::setValue(const std::string&, TNThemeBorderRadiusValue);
template void Context::setValue(const std::string&, ResponsiveContextValue);
template void Context::setValue(const std::string&, std::optional<AnyValue>);

}

namespace TNZelvoIL {

// Visits every level that holds the key, nearest first, rather than stopping at the first. The
// locks of the levels passed so far are held during a visit, so the callback must not write to
// those contexts: the write would wait for a read its own thread holds. The hash pointer is null
// when none is stored and is good only during the call.
void Context::visitValueChain(const std::string& key, Platform::FunctionRef<void(const ContextValue& value, const std::uint64_t* storedHash)> visit) const
{
    // Child before parent, the parent's read inside the child's, like every fallback read.
    runOnAccessQueue([&] {
        if (auto found = values_.find(key); found != values_.end()) {
            auto hash = valueHashes_.find(key);
            visit(found->second, hash == valueHashes_.end() ? nullptr : &hash->second);
        }
        if (auto parent = parentContext_.lock())
            parent->visitValueChain(key, visit);
        // The value is unused, but runOnAccessQueue keeps the block's result in a variable, which
        // a void block could not fill.
        return 0;
    });
}

// Replaces all stored hashes by new ones for this context's own values; parents are not touched.
// The callback runs under the exclusive lock and so must not read or write this context.
void Context::storeValueHashes(Platform::FunctionRef<std::uint64_t(const ContextValue& value)> hash)
{
    // Hashed under the write lock: a hash made from a copy could be stored after a write it no longer
    // describes.
    accessQueue_.write([&] {
        valueHashes_.clear();
        // The end hint saves a search per key as long as the names arrive in ascending order.
        // Otherwise it costs only time, the result is the same.
        for (const auto& [name, value] : values_)
            valueHashes_.emplace_hint(valueHashes_.end(), name, hash(value));
        // Hashes read along the chain are part of what the stamp stands for: `hash` may differ from the
        // content hash that a reader used before.
        noteValuesChanged();
    });
}

std::map<std::string, std::uint64_t> Context::valueHashes() const
{
    return accessQueue_.read([&] { return valueHashes_; });
}

namespace {

// The last number handed out in any block, so the first generation is 1.
std::atomic<std::uint64_t> lastValuesGeneration { 0 };

/// A generation no other change in the process has had. Each thread takes them from a block of its own, so that
/// changes on many threads do not all bounce one shared counter between cores; stamps are only compared for
/// equality, so their order across threads does not matter.
std::uint64_t nextValuesGeneration()
{
    constexpr std::uint64_t blockSize = 1024;
    // Equal at first, which makes a thread's first call fetch a block.
    thread_local std::uint64_t next = 0, end = 0;
    if (next == end) {
        // The first block fetched is 1 to 1024, with end at 1025, and the next is 1025 to 2048.
        // The atomic addition alone keeps the blocks apart, so relaxed order is enough. Numbers
        // left over when a thread ends are not reused.
        next = lastValuesGeneration.fetch_add(blockSize, std::memory_order_relaxed) + 1;
        end = next + blockSize;
    }
    return next++;
}

// Each step can be undone (a shifted xor, or a multiplication by an odd number modulo 2^64), so
// different inputs always give different results.
std::uint64_t mixed(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}

// The release store pairs with the acquire loads in chainValuesGeneration: a reader that sees the
// new number also sees what this thread wrote before it.
void Context::noteValuesChanged()
{
    valuesGeneration_.store(nextValuesGeneration(), std::memory_order_release);
}

// Folds the generations from this context up to the topmost, each mixed into the result so far, so
// the order of the levels counts. Since mixing is reversible, a change at one level alone always
// gives another stamp. The levels are read one after another with no lock over the whole chain.
// Stamps can be compared for equality only; a larger one is not newer.
std::uint64_t Context::chainValuesGeneration() const
{
    // Generations are unique in the process, so a change at any level changes the stamp.
    std::uint64_t stamp = mixed(valuesGeneration_.load(std::memory_order_acquire));
    for (auto parent = parentContext(); parent; parent = parent->parentContext())
        stamp = mixed(stamp ^ parent->valuesGeneration_.load(std::memory_order_acquire));
    return stamp;
}

}
