#pragma once

#include "client/CloudClient.h"

#include <Platform/Task.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace QZCloudLink::detail {

/// A failure inside the client that is no transport or service error (an answer it cannot read).
class ClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TemporaryCredentials {
    std::string accessKeyId;
    std::string secretKey;
    std::string sessionToken;
    std::chrono::system_clock::time_point expiration;
};

/// The identity pool's identity and temporary credentials, kept in memory only, until shortly before they
/// expire. A signed-in user's ID token goes along as the pool's Logins entry; credentials got with one
/// token are never used for another (or for none).
class IdentityPool {
public:
    static IdentityPool& shared();

    /// Valid credentials for the current user (signed in or not): kept ones, or new ones from the pool.
    /// Throws ServiceError, ClientError, Platform::URLError.
    Platform::Task<TemporaryCredentials> credentials(ClientSettings settings, std::optional<std::string> idToken);

    /// The kept credentials when they were got for `idToken` and are not due for renewal; null when
    /// credentials() must be awaited. Takes neither a copy of the settings nor a task: signed calls ask on
    /// every call.
    std::shared_ptr<const TemporaryCredentials> keptCredentials(const std::optional<std::string>& idToken);

    /// Forgets the identity and its credentials.
    void clear();

    /// Credentials are renewed this long before they expire.
    static constexpr std::chrono::seconds renewalMargin { 60 };

private:
    struct Kept {
        std::optional<std::string> idToken;
        std::string identityId;
        std::shared_ptr<const TemporaryCredentials> credentials;
    };

    std::mutex mutex_;
    std::optional<Kept> kept_;
};

}
