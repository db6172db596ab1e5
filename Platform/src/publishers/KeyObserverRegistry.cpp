/*
 * Delivers change notifications to the observers of a key and to those of keys computed from it.
 * The dependency map is inverted once, at construction, and the methods here only read it; the
 * observer list is replaced as a whole under the mutex. Observers are called without the mutex
 * held, so they may register or cancel from inside a call.
 */
#include "Platform/KeyObserverRegistry.h"

#include <algorithm>

namespace Platform {

KeyObserverRegistry::KeyObserverRegistry(std::map<std::string, std::set<std::string>, std::less<>> affectingKeys)
    : affectingKeys_(std::move(affectingKeys))
{
    // If fullName depends on first and last, both first and last map to [fullName] here.
    for (const auto& [derived, sources] : affectingKeys_)
        for (const auto& source : sources)
            derivedKeys_[source].push_back(derived);
}

AnyCancellable KeyObserverRegistry::observe(std::string key, Observer observer)
{
    auto shared = std::make_shared<Observer>(std::move(observer));
    {
        std::lock_guard lock(mutex_);
        // Copy on write: a notification in progress keeps iterating its own snapshot.
        auto entries = std::make_shared<std::vector<Entry>>(*entries_);
        entries->push_back({ std::move(key), shared });
        entries_ = std::move(entries);
    }
    // The token does not keep the observer alive; once the observer is gone, cancelling returns
    // before touching the registry.
    std::weak_ptr<Observer> weak = shared;
    return AnyCancellable([this, weak] {
        auto target = weak.lock();
        if (!target)
            return;
        std::lock_guard lock(mutex_);
        auto entries = std::make_shared<std::vector<Entry>>(*entries_);
        std::erase_if(*entries, [&](const Entry& entry) { return entry.observer == target; });
        entries_ = std::move(entries);
    });
}

std::set<std::string> KeyObserverRegistry::keyPathsForValuesAffecting(std::string_view key) const
{
    auto found = affectingKeys_.find(key);
    return found == affectingKeys_.end() ? std::set<std::string> {} : found->second;
}

void KeyObserverRegistry::notify(std::string_view key, Change change) const
{
    std::shared_ptr<std::vector<Entry>> entries;
    {
        std::lock_guard lock(mutex_);
        entries = entries_;
    }
    auto deliver = [&](std::string_view observed) {
        for (const auto& entry : *entries)
            if (entry.key == observed)
                (*entry.observer)(observed, change);
    };
    deliver(key);
    // One level only: if b derives from a, and c from b alone, a change of a reaches observers of
    // a and b, not c.
    if (auto derived = derivedKeys_.find(key); derived != derivedKeys_.end())
        for (const auto& derivedKey : derived->second)
            deliver(derivedKey);
}

}
