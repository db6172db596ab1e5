#pragma once

#include "Platform/Cancellable.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

/// Observers of an object's named keys, notified before and after each write of a key, equal value or
/// not. A derived key (one computed from others) lists the keys that affect it; a write of any of those
/// also notifies the derived key's observers, after the key's own.
///
/// Notifications run synchronously on the writing thread, in the order observers were added. An observer
/// may add or cancel observers while it is notified; those added during a notification miss it.
class KeyObserverRegistry {
public:
    enum class Change { willChange, didChange };
    /// Receives the observed key (not the written one) and the moment.
    using Observer = std::function<void(std::string_view key, Change change)>;

    /// `affectingKeys` maps each derived key to the keys whose writes change it.
    explicit KeyObserverRegistry(std::map<std::string, std::set<std::string>, std::less<>> affectingKeys = {});
    KeyObserverRegistry(const KeyObserverRegistry&) = delete;
    KeyObserverRegistry& operator=(const KeyObserverRegistry&) = delete;

    /// Observes `key` until the token is cancelled or destroyed.
    [[nodiscard]] AnyCancellable observe(std::string key, Observer observer);

    /// The keys whose writes also change `key`; empty for a key that derives from nothing.
    std::set<std::string> keyPathsForValuesAffecting(std::string_view key) const;

    /// Announces a coming write of `key` to its observers and to those of the keys derived from it.
    void willChange(std::string_view key) const { notify(key, Change::willChange); }
    /// Announces a finished write of `key`, likewise.
    void didChange(std::string_view key) const { notify(key, Change::didChange); }

    /// willChange, the write, didChange; the notifications are sent even when `write` throws.
    template<class Write>
    void change(std::string_view key, Write&& write) const
    {
        willChange(key);
        struct After {
            const KeyObserverRegistry& registry;
            std::string_view key;
            ~After() { registry.didChange(key); }
        } after { *this, key };
        write();
    }

private:
    struct Entry {
        std::string key;
        std::shared_ptr<Observer> observer;
    };

    void notify(std::string_view key, Change change) const;

    std::map<std::string, std::set<std::string>, std::less<>> affectingKeys_;
    // The keys derived from each key: the reverse of affectingKeys_.
    std::map<std::string, std::vector<std::string>, std::less<>> derivedKeys_;
    mutable std::mutex mutex_;
    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
};

}
