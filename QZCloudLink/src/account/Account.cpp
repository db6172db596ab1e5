/*
 * Gives the host the account operations as free functions over the one shared AuthSession and
 * turns whatever goes wrong there into an AuthFailure. An operation starts the matching
 * AuthSession task and hands it to a wrapper, which awaits it and passes a caught exception
 * through authFailure. Sign-out stands apart: it drops its errors, so it needs no translation.
 */
#include "QZCloudLink/Account.h"

#include "QZCloudLink/Errors.h"
#include "auth/AuthSession.h"
#include "auth/IdentityPool.h"
#include "http/HTTPS.h"

namespace QZCloudLink {

// For the first three kinds the pointer leads into text_ and lives only as long as this object;
// the others return literals.
const char* AuthFailure::what() const noexcept
{
    switch (kind_) {
    case Kind::configuration:
    case Kind::unknown:
    case Kind::other:
        return text_.c_str();
    case Kind::userNotFound: return "The user pool has no such user";
    case Kind::userNotConfirmed: return "The user has not confirmed the account";
    case Kind::cognito: return "The user pool refused the request";
    case Kind::unclassifiedService: return "The user pool failed without naming an error";
    }
    return "";
}

// Rethrows the error to find its type, and the first matching handler decides. The specific
// handlers must stay ahead of std::exception, which would otherwise also catch an AuthFailure and
// turn its kind into other.
AuthFailure authFailure(std::exception_ptr error)
{
    using detail::AuthClientError;
    try {
        if (error)
            std::rethrow_exception(error);
        return AuthFailure::other("No error");
    } catch (const AuthFailure& failure) {
        return failure;
    } catch (const AuthClientError& failure) {
        switch (failure.kind()) {
        case AuthClientError::Kind::configuration: return AuthFailure::configuration(failure.what());
        case AuthClientError::Kind::unknown: return AuthFailure::unknown(failure.what());
        // Signed out, invalid state, validation and expired session all end here and differ only
        // in their text, such as "There is no user signed in to retrieve current user".
        default: return AuthFailure::other(failure.what());
        }
    } catch (const detail::ServiceError& failure) {
        if (!failure.type())
            return AuthFailure::unclassifiedService();
        const std::string& type = *failure.type();
        if (type == "UserNotFoundException")
            return AuthFailure::userNotFound();
        if (type == "UserNotConfirmedException")
            return AuthFailure::userNotConfirmed();
        // The client reads this one as its own not-authorised error.
        if (type == "NotAuthorizedException")
            return AuthFailure::other(failure.message().empty() ? type : failure.message());
        return AuthFailure::cognito();
    } catch (const Platform::URLError&) {
        // The service failed without an answer, so without a Cognito error underneath.
        return AuthFailure::unclassifiedService();
    } catch (const detail::ClientError& failure) {
        return AuthFailure::unknown(failure.what());
    } catch (const std::exception& failure) {
        return AuthFailure::other(failure.what());
    } catch (...) {
        return AuthFailure::other("An error of an unknown kind");
    }
}

namespace {

// An exception thrown inside the AuthSession coroutine surfaces at the co_await, so checks made
// before its first network call are translated too.
template<typename T>
Platform::Task<T> mapped(Platform::Task<T> task)
{
    std::exception_ptr failure;
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    throw authFailure(failure);
}

Platform::Task<void> mappedVoid(Platform::Task<void> task)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    throw authFailure(failure);
}

detail::AuthSession& auth() { return detail::AuthSession::shared(); }

}

Platform::Task<Session> session() { return mapped(auth().session()); }
Platform::Task<std::string> currentUserId() { return mapped(auth().currentUserId()); }
Platform::Task<void> signUp(std::string username, std::string password, std::string email)
{
    return mappedVoid(auth().signUp(std::move(username), std::move(password), std::move(email)));
}
Platform::Task<SignInStep> signInWithCustomAuth(std::string username) { return mapped(auth().signIn(std::move(username))); }
Platform::Task<Confirmation> confirmSignIn(std::string challengeResponse) { return mapped(auth().confirm(std::move(challengeResponse))); }
Platform::Task<std::map<std::string, std::string>> userAttributes() { return mapped(auth().userAttributes()); }

// Awaits AuthSession directly, without a wrapper, because no failure is to reach the caller.
Platform::Task<void> signOut()
{
    try {
        co_await auth().signOut();
    } catch (...) {
        // Swallowed: the caller learns the state from session() or the hub.
    }
}

}
