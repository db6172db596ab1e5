/*
 * Writes, merges and copies out a context's own values. Updates in place drop the hash of each key
 * they touch, or all hashes on a full replacement, and note a persistable change; some also send a
 * ValueChange. The methods named dangerously use values_ without entering accessQueue_ and leave
 * exclusion to the caller.
 */
#include "TNZelvoIL/Context.h"

namespace TNZelvoIL {

using Platform::AnyValue;

// No value means removal. Removing a missing key or storing an equal value leaves the entry and
// its hash alone, yet the ValueChange is still sent.
void Context::dangerouslyUpdateValue(std::optional<ContextValue> value, const std::string& key)
{
    auto stored = values_.find(key);
    bool changed = stored == values_.end() ? value.has_value() : !value || !(stored->second == *value);
    if (changed) {
        dropValueHash(key);
        // Being changed without a value implies that the key was found, so stored is an entry and
        // not the end iterator.
        if (!value)
            values_.erase(stored);
        else
            values_.insert_or_assign(key, *value);
        notePersistableChange();
    }
    changedValueSubject_.send(ValueChange { key, std::move(value) });
}

// Sends no ValueChange, so subscribers do not learn of the replacement from here.
void Context::dangerouslyReplaceAllValues(Values values)
{
    values_ = std::move(values);
    dropValueHashes();
    notePersistableChange();
}

Context::Values Context::dangerouslyGetValues() const
{
    return values_.toMap();
}

void Context::quicklyUpdateValues(const AnyValue::Dictionary& values)
{
    // Converted before the write begins, so the lock is held just for storing. No ValueChange is
    // sent for these keys.
    Values converted;
    for (const auto& [key, value] : values) {
        // The conversion reports what it refuses; such entries are skipped.
        if (auto contextValue = ContextValue::converted(value, ContextValue::Conversion::plain, key))
            converted.insert_or_assign(key, std::move(*contextValue));
    }
    accessQueue_.write([&] {
        for (auto& [key, value] : converted) {
            dropValueHash(key);
            values_.insert_or_assign(key, std::move(value));
        }
    });
    notePersistableChange();
}

Context& Context::setDefaults(const Values& defaults)
{
    // Points into defaults, which outlives this call. The changes are announced after the write
    // block, so subscribers run outside it, and keys that already had a value are not announced.
    std::vector<const Values::value_type*> written;
    accessQueue_.write([&] {
        if (!parentContext_.expired())
            return; // a context with a parent takes no defaults
        for (const auto& entry : defaults) {
            if (values_.emplace(entry.first, entry.second).second) {
                dropValueHash(entry.first);
                written.push_back(&entry);
            }
        }
    });
    for (const auto* entry : written) {
        notePersistableChange();
        changedValueSubject_.send(ValueChange { entry->first, entry->second });
    }
    return *this;
}

Context& Context::setDefaults(const Context& context)
{
    // The other context's values are copied before this one's write starts, so the two queues are
    // not held together.
    return setDefaults(context.accessQueue_.read([&] { return context.values_.toMap(); }));
}

std::shared_ptr<Context> Context::mergedWith(const AnyValue::Dictionary& values) const
{
    auto [ownValues, ownResponsiveValues] = accessQueue_.read([&] { return std::pair(values_, responsiveValues_); });
    auto merged = make(std::nullopt, std::move(ownResponsiveValues));
    merged->values_ = std::move(ownValues); // not shared yet
    for (const auto& [key, value] : values)
        merged->writeAnyValue(key, value);
    return merged;
}

void Context::mergeValues(const AnyValue::Dictionary& values)
{
    for (const auto& [key, value] : values)
        writeAnyValue(key, value);
}

// An override without a value counts too, so true does not promise that valueForPath finds
// something.
bool Context::hasValueFor(const std::string& key) const
{
    return accessQueue_.read([&] { return globalPropertyOverrides_.contains(key) || values_.contains(key); });
}

Context::Values Context::stringValues() const
{
    return accessQueue_.read([&] {
        Values strings;
        for (const auto& [key, value] : values_) {
            if (value.kind() == ContextValue::Kind::string)
                strings.emplace(key, value);
        }
        return strings;
    });
}

}
