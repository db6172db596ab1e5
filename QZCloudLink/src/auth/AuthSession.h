#pragma once

#include "QZCloudLink/Account.h"
#include "auth/Replies.h"
#include "auth/SecretStore.h"
#include "client/CloudClient.h"

#include <Platform/Task.h>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace QZCloudLink::detail {

/// An error of the authentication client itself (as opposed to the service's answers).
class AuthClientError : public std::runtime_error {
public:
    enum class Kind { configuration, unknown, validation, notAuthorized, invalidState, signedOut, sessionExpired };
    AuthClientError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) { }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// The signed-in user's session: tokens and their expiry, the user name and the pending challenge. Its
/// secrets live in memory and in the secure store only, and reach no output.
class AuthSession {
public:
    static AuthSession& shared();

    /// Picks the secure store (one line when it is memory only) and reads a session kept there.
    void configure(const ClientSettings& settings);

    Platform::Task<void> signUp(std::string username, std::string password, std::string email);
    Platform::Task<SignInStep> signIn(std::string username);
    Platform::Task<Confirmation> confirm(std::string answer);
    Platform::Task<Session> session();
    Platform::Task<std::string> currentUserId();
    Platform::Task<std::map<std::string, std::string>> userAttributes();
    Platform::Task<void> signOut();

    /// The ID token for the identity pool (refreshed first when due); absent when signed out. Throws
    /// AuthClientError sessionExpired when the pool refused the refresh.
    Platform::Task<std::optional<std::string>> idToken();
    /// What idToken() gives when it needs no wait (signed out, or tokens not due for refresh); absent when
    /// idToken() must be awaited (a refresh due, the session expired, the session not configured).
    std::optional<std::optional<std::string>> idTokenAtOnce() const;
    /// The access token for GraphQL, refreshed first when due. Throws AuthClientError signedOut or
    /// sessionExpired.
    Platform::Task<std::string> accessToken();

    /// Forgets everything in memory (the secure store keeps its entry), as a new process would start.
    void resetForTesting();
    /// Tokens are refreshed this long before they expire.
    static constexpr std::chrono::seconds refreshMargin { 60 };

private:
    struct Signed {
        std::string username;
        PoolTokens tokens;
        bool expired = false;
        /// Read from the tokens when they arrive: decoding them on every call cost more than the call's own
        /// work. Absent (due at once) when either has no readable expiry.
        std::optional<std::chrono::system_clock::time_point> expiry = firstExpiry(tokens);
    };
    struct Pending {
        std::string username;
        std::string session;
    };

    ClientSettings settings() const;
    /// The signed-in state with tokens refreshed when due; absent when signed out.
    Platform::Task<std::optional<Signed>> current();
    void adopt(std::string username, PoolTokens tokens);
    void persist();

    mutable std::mutex mutex_;
    std::optional<ClientSettings> settings_;
    std::unique_ptr<SecretStore> store_;
    std::optional<Signed> signed_;
    std::optional<Pending> pending_;
};

}
