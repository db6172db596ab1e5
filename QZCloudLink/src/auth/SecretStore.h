#pragma once

#include <memory>
#include <optional>
#include <string>

namespace QZCloudLink::detail {

/// Where the session's secrets live between processes: the desktop's Secret Service, or nowhere (memory).
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<std::string> load() = 0;
    virtual void save(const std::string& secret) = 0;
    virtual void clear() = 0;
    /// False when a sign-in will not outlive the process.
    virtual bool persists() const = 0;
};

/// The Secret Service when one answers on the session bus, else memory only. `account` names the entry.
std::unique_ptr<SecretStore> makeSecretStore(const std::string& account);

/// Drops the process's connection to the Secret Service, so the next store looks for one anew (tests).
void disconnectSecretService();

}
