#pragma once

// The user's settings by key, kept as JSON so that every value keeps its JSON type, in one file of the user's
// configuration folder, with a change publisher per key.

#include "Platform/PassthroughSubject.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class UserDefaults {
public:
    /// The user's store: the file named by ZELVO_USER_DEFAULTS_FILE, else
    /// $XDG_CONFIG_HOME/zelvo/UserDefaults.json ($HOME/.config when XDG_CONFIG_HOME is unset).
    static std::shared_ptr<UserDefaults> standard();
    /// Replaces the standard store (hosts and tests); null goes back to the user's file.
    static void setStandard(std::shared_ptr<UserDefaults> store);

    /// A store over `file`, read now when it exists; every change writes it (a temporary sibling, then a
    /// rename). An empty path keeps the store in memory. A file that is no JSON object reads as empty, with one
    /// diagnostics line.
    explicit UserDefaults(std::filesystem::path file = {});

    /// The value as stored, or absent.
    std::optional<nlohmann::ordered_json> object(std::string_view key) const;
    /// True only for a stored JSON true.
    bool boolForKey(std::string_view key) const;
    void set(std::string_view key, nlohmann::ordered_json value);
    void removeObject(std::string_view key);

    /// The key's new value (absent when removed) after every change, delivered on the changing thread.
    AnyPublisher<std::optional<nlohmann::ordered_json>> publisher(std::string_view key);

private:
    void change(std::string_view key, std::optional<nlohmann::ordered_json> value);
    void save() const;

    std::filesystem::path file_;
    mutable std::mutex lock_;
    nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
    std::map<std::string, std::shared_ptr<PassthroughSubject<std::optional<nlohmann::ordered_json>>>, std::less<>> subjects_;
};

}
