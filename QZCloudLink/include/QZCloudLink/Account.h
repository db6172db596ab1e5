#pragma once

// The account: sign-up, sign-in with the user pool's custom challenge, the session and the user, sign-out.
// Every throwing operation throws AuthFailure (made by authFailure from whatever failed).

#include <exception>
#include <map>
#include <optional>
#include <string>

namespace Platform {
template<typename T> class Task;
}

namespace QZCloudLink {

struct Session {
    bool isSignedIn = false;
    /// The user pool's tokens in their encoded form; absent when signed out or when they cannot be read.
    std::optional<std::string> idToken;
    std::optional<std::string> accessToken;

    friend bool operator==(const Session&, const Session&) = default;
};

enum class SignInStep { customChallenge, other };

struct Confirmation {
    bool isSignedIn = false;
};

/// A failure of the account flow.
class AuthFailure : public std::exception {
public:
    enum class Kind { configuration, unknown, other, userNotFound, userNotConfirmed, cognito, unclassifiedService };

    static AuthFailure configuration(std::string description) { return { Kind::configuration, std::move(description) }; }
    static AuthFailure unknown(std::string description) { return { Kind::unknown, std::move(description) }; }
    static AuthFailure other(std::string description) { return { Kind::other, std::move(description) }; }
    static AuthFailure userNotFound() { return { Kind::userNotFound, {} }; }
    static AuthFailure userNotConfirmed() { return { Kind::userNotConfirmed, {} }; }
    static AuthFailure cognito() { return { Kind::cognito, {} }; }
    static AuthFailure unclassifiedService() { return { Kind::unclassifiedService, {} }; }

    Kind kind() const { return kind_; }
    /// The description carried by configuration, unknown and other; empty for the others.
    const std::string& text() const { return text_; }
    const char* what() const noexcept override;

    friend bool operator==(const AuthFailure& a, const AuthFailure& b) { return a.kind_ == b.kind_ && a.text_ == b.text_; }

private:
    AuthFailure(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) { }
    Kind kind_;
    std::string text_;
};

/// Before configure, every operation but signOut throws AuthFailure::configuration.
Platform::Task<Session> session();
/// The signed-in user's id (the ID token's "sub"); other("There is no user signed in to retrieve current user")
/// when nobody is signed in.
Platform::Task<std::string> currentUserId();
/// Never throws; the new state shows in session() and on the hub.
Platform::Task<void> signOut();
Platform::Task<void> signUp(std::string username, std::string password, std::string email);
/// customChallenge when the pool asks for the answer; other for every other next step.
Platform::Task<SignInStep> signInWithCustomAuth(std::string username);
/// Sends the answer to the pending challenge; isSignedIn false when the pool asks again.
Platform::Task<Confirmation> confirmSignIn(std::string challengeResponse);
/// {"email": ...} or {}.
Platform::Task<std::map<std::string, std::string>> userAttributes();

/// Any error as an AuthFailure; never throws.
AuthFailure authFailure(std::exception_ptr error);

}
