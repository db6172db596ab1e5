/*
 * Holds the signed-in user, the tokens and any half-finished sign-in, and talks to the user pool
 * to obtain, refresh and revoke them. signIn leaves a pending challenge that confirm answers; both
 * hand received tokens to adopt, which stores and announces them. Readers that need fresh tokens
 * go through current, which refreshes them when they are due. mutex_ guards the settings, the
 * store, the user and the pending challenge. It is never held across a co_await, so methods work
 * on copies and look at the shared state again after a reply.
 */
#include "auth/AuthSession.h"

#include "auth/IdentityPool.h"
#include "auth/UserPool.h"
#include "client/Clock.h"
#include "http/HTTPS.h"
#include "hub/EventHub.h"

#include <Platform/Diagnostics.h>

namespace QZCloudLink::detail {

namespace {

void publish(const char* name) { EventHub::shared().publish(EventHub::Channel::auth, { name, {} }); }

// An unknown expiry counts as due, so such tokens are refreshed before use. Otherwise they fall
// due early by the margin: with a margin of m, a token expiring at t is due from t - m on.
bool isDue(const std::optional<std::chrono::system_clock::time_point>& expiry)
{
    return !expiry || Clock::now() + AuthSession::refreshMargin >= *expiry;
}

AuthClientError signedOutError(const char* what)
{
    return AuthClientError(AuthClientError::Kind::signedOut, std::string("There is no user signed in to ") + what);
}

}

AuthSession& AuthSession::shared()
{
    static AuthSession session;
    return session;
}

// Loads the kept sign-in before taking the lock, then replaces all four members together, so no
// other method sees new settings beside an old user. A challenge pending under the old settings is
// dropped.
void AuthSession::configure(const ClientSettings& settings)
{
    // The name joins both ids, so "poolA" with "app1" gives "poolA/app1" and another pool or
    // client gets a different name.
    auto store = makeSecretStore(settings.config.userPoolId + "/" + settings.config.appClientId);
    if (!store->persists())
        Platform::printLine("QZCloudLink: no Secret Service answers on the session bus; a sign-in will not outlive this process");
    std::optional<Signed> kept;
    if (auto secret = store->load()) {
        try {
            Platform::JSON json = Platform::parseJSON(*secret);
            // All four fields must be present as strings; one missing or of another type throws
            // and discards the whole secret.
            kept = Signed { json.at("username").get<std::string>(),
                { json.at("idToken").get<std::string>(), json.at("accessToken").get<std::string>(),
                    json.at("refreshToken").get<std::string>() } };
        } catch (const std::exception&) {
            store->clear(); // unreadable: as if nobody had signed in
        }
    }
    std::lock_guard lock(mutex_);
    settings_ = settings;
    store_ = std::move(store);
    signed_ = std::move(kept);
    pending_.reset();
}

// Forgets the state in memory only. The kept secret is not cleared, so a later configure with the
// same ids can load that user again.
void AuthSession::resetForTesting()
{
    std::lock_guard lock(mutex_);
    settings_.reset();
    store_.reset();
    signed_.reset();
    pending_.reset();
}

// Hands out a copy, which a coroutine can keep across its network calls while another thread
// reconfigures. Some callers use it only for the exception it throws before configure.
ClientSettings AuthSession::settings() const
{
    std::lock_guard lock(mutex_);
    if (!settings_)
        throw AuthClientError(AuthClientError::Kind::configuration,
            "The cloud client is not configured: call configure before any other operation");
    return *settings_;
}

// The caller must hold mutex_; this method does not lock it. Without a user or a refresh token the
// store is emptied, since configure could not restore such a sign-in.
void AuthSession::persist()
{
    if (!store_)
        return;
    if (!signed_ || !signed_->tokens.refreshToken) {
        store_->clear();
        return;
    }
    Platform::JSON json = { { "username", signed_->username }, { "idToken", signed_->tokens.idToken },
        { "accessToken", signed_->tokens.accessToken }, { "refreshToken", *signed_->tokens.refreshToken } };
    store_->save(Platform::serializeJSON(json));
}

// The lock ends before the credentials are cleared and the event goes out, so neither call runs
// while mutex_ is held.
void AuthSession::adopt(std::string username, PoolTokens tokens)
{
    {
        std::lock_guard lock(mutex_);
        signed_ = Signed { std::move(username), std::move(tokens) };
        pending_.reset();
        persist();
    }
    // Credentials of the previous identity (unauthenticated, or another user) are never used again.
    IdentityPool::shared().clear();
    publish("Auth.signedIn");
}

Platform::Task<void> AuthSession::signUp(std::string username, std::string password, std::string email)
{
    ClientSettings settings = this->settings();
    Platform::JSON body = { { "ClientId", settings.config.appClientId }, { "Username", username }, { "Password", password },
        { "UserAttributes", Platform::JSON::array({ { { "Name", "email" }, { "Value", email } } }) } };
    co_await callUserPool(settings, "SignUp", std::move(body));
}

// Ends in one of three ways: tokens at once, which signs the user in and still returns other; a
// custom challenge, kept in pending_ for confirm; or another step, which drops any earlier pending
// challenge.
Platform::Task<SignInStep> AuthSession::signIn(std::string username)
{
    ClientSettings settings = this->settings();
    {
        std::lock_guard lock(mutex_);
        if (signed_)
            throw AuthClientError(AuthClientError::Kind::invalidState, "There is already a user signed in; sign out first");
    }
    if (username.empty())
        throw AuthClientError(AuthClientError::Kind::validation, "A user name is required to sign in");
    Platform::JSON body = { { "AuthFlow", "CUSTOM_AUTH" }, { "ClientId", settings.config.appClientId },
        { "AuthParameters", { { "USERNAME", username } } } };
    std::string reply = co_await callUserPool(settings, "InitiateAuth", std::move(body));
    AuthAnswer answer = readAuthAnswer(reply);
    if (answer.tokens) {
        adopt(username, std::move(*answer.tokens));
        co_return SignInStep::other;
    }
    std::lock_guard lock(mutex_);
    if (answer.challengeName == "CUSTOM_CHALLENGE" && answer.session) {
        pending_ = Pending { username, *answer.session };
        co_return SignInStep::customChallenge;
    }
    pending_.reset();
    co_return SignInStep::other;
}

// Answers the pending challenge from a copy, so the lock is free during the call. Tokens complete
// the sign-in under the user name given to signIn.
Platform::Task<Confirmation> AuthSession::confirm(std::string answerText)
{
    ClientSettings settings = this->settings();
    std::optional<Pending> pending;
    {
        std::lock_guard lock(mutex_);
        pending = pending_;
    }
    if (!pending)
        throw AuthClientError(AuthClientError::Kind::invalidState, "There is no sign-in waiting for a challenge answer");
    Platform::JSON body = { { "ChallengeName", "CUSTOM_CHALLENGE" }, { "ClientId", settings.config.appClientId },
        { "Session", pending->session }, { "ChallengeResponses", { { "USERNAME", pending->username }, { "ANSWER", answerText } } } };
    std::string reply;
    try {
        reply = co_await callUserPool(settings, "RespondToAuthChallenge", std::move(body));
    } catch (...) {
        // The pool ended this sign-in (too many wrong answers, an expired session): start again.
        std::lock_guard lock(mutex_);
        pending_.reset();
        throw;
    }
    AuthAnswer answer = readAuthAnswer(reply);
    if (answer.tokens) {
        adopt(pending->username, std::move(*answer.tokens));
        co_return Confirmation { true };
    }
    std::lock_guard lock(mutex_);
    // A repeated challenge brings its own session string, and the next answer must carry that one.
    // After a first wrong answer, for example, the second confirm sends the session stored here.
    if (answer.challengeName == "CUSTOM_CHALLENGE" && answer.session)
        pending_ = Pending { pending->username, *answer.session };
    else
        pending_.reset();
    co_return Confirmation { false };
}

// Gives the user with tokens fit for use, or nullopt when nobody is signed in. Tokens that are not
// yet due come back without a network call. A user whose session is over comes back with expired
// set, which callers must check before using the tokens.
Platform::Task<std::optional<AuthSession::Signed>> AuthSession::current()
{
    ClientSettings settings = this->settings();
    std::optional<Signed> state;
    {
        std::lock_guard lock(mutex_);
        state = signed_;
    }
    if (!state || state->expired || !isDue(state->expiry))
        co_return state;
    if (!state->tokens.refreshToken) {
        // Marks only the copy being returned; signed_ stays as it is and no event is published.
        state->expired = true;
        co_return state;
    }
    Platform::JSON body = { { "AuthFlow", "REFRESH_TOKEN_AUTH" }, { "ClientId", settings.config.appClientId },
        { "AuthParameters", { { "REFRESH_TOKEN", *state->tokens.refreshToken } } } };
    std::optional<AuthAnswer> answer;
    bool refused = false;
    try {
        std::string reply = co_await callUserPool(settings, "InitiateAuth", std::move(body));
        answer = readAuthAnswer(reply);
        // An answer without tokens, such as a further challenge, counts as a refusal too.
        refused = !answer->tokens;
    } catch (const ServiceError& error) {
        // The pool said no (a revoked or expired refresh token): the session is over. Other failures
        // (no answer) leave it for a later try.
        refused = error.type().has_value();
        if (!refused)
            throw;
    }
    if (refused) {
        bool announce = false;
        {
            std::lock_guard lock(mutex_);
            // The user may have changed during the call, so the refresh token shows whether this
            // is still the same sign-in. The check of expired lets only the first of several
            // refused callers announce the end.
            if (signed_ && signed_->tokens.refreshToken == state->tokens.refreshToken && !signed_->expired) {
                signed_->expired = true;
                announce = true;
            }
            state = signed_;
        }
        if (announce)
            publish("Auth.sessionExpired");
        co_return state;
    }
    std::lock_guard lock(mutex_);
    // If the user signed out or changed during the refresh, the new tokens are discarded and the
    // present state is returned: nullopt after a sign-out.
    if (signed_ && signed_->tokens.refreshToken == state->tokens.refreshToken) {
        signed_->tokens.idToken = answer->tokens->idToken;
        signed_->tokens.accessToken = answer->tokens->accessToken;
        // The answer may leave out the refresh token; the old one then stays in use and must not
        // be overwritten with nothing.
        if (answer->tokens->refreshToken)
            signed_->tokens.refreshToken = answer->tokens->refreshToken;
        signed_->expiry = firstExpiry(signed_->tokens);
        persist();
    }
    co_return signed_;
}

// Tells three states apart: signed out, signed in with tokens, and signed in without them. The
// last covers an expired session and a refresh that failed in transport, so being offline does not
// look like being signed out.
Platform::Task<Session> AuthSession::session()
{
    settings();
    std::optional<Signed> state;
    try {
        state = co_await current();
    } catch (const AuthClientError&) {
        throw;
    } catch (...) {
        // Signed in, but the tokens cannot be read now.
        std::lock_guard lock(mutex_);
        // Someone signed out while the refresh was failing, so reporting a signed-in session would
        // be wrong.
        if (!signed_)
            throw;
        co_return Session { true, std::nullopt, std::nullopt };
    }
    if (!state)
        co_return Session {};
    if (state->expired)
        co_return Session { true, std::nullopt, std::nullopt };
    co_return Session { true, state->tokens.idToken, state->tokens.accessToken };
}

// Reads the id from the ID token already held and never refreshes, so it needs no network and
// still answers when the session has expired.
Platform::Task<std::string> AuthSession::currentUserId()
{
    settings();
    std::optional<Signed> state;
    {
        std::lock_guard lock(mutex_);
        state = signed_;
    }
    if (!state)
        throw signedOutError("retrieve current user");
    auto claims = jwtClaims(state->tokens.idToken);
    if (!claims || !claims->contains("sub") || !(*claims)["sub"].is_string())
        throw AuthClientError(AuthClientError::Kind::unknown, "The ID token names no user");
    co_return (*claims)["sub"].get<std::string>();
}

Platform::Task<std::map<std::string, std::string>> AuthSession::userAttributes()
{
    ClientSettings settings = this->settings();
    std::optional<Signed> state = co_await current();
    if (!state)
        throw signedOutError("fetch user attributes");
    if (state->expired)
        throw AuthClientError(AuthClientError::Kind::sessionExpired, "The session has expired; sign in again");
    Platform::JSON body = { { "AccessToken", state->tokens.accessToken } };
    std::string reply = co_await callUserPool(settings, "GetUser", std::move(body));
    std::map<std::string, std::string> attributes;
    try {
        Platform::JSON json = Platform::parseJSON(reply);
        // Only the email is taken over; a user without one gives an empty map.
        for (const auto& attribute : json.at("UserAttributes"))
            if (attribute.at("Name") == "email")
                attributes["email"] = attribute.at("Value").get<std::string>();
    } catch (const std::exception&) {
        throw AuthClientError(AuthClientError::Kind::unknown, "The user pool's answer holds no readable attributes");
    }
    co_return attributes;
}

// The user and the stored secret are gone before the pool is asked to revoke the token, so a slow
// or failed call cannot keep anyone signed in here. The event follows the pool's reply or failure.
// Before configure nothing is published.
Platform::Task<void> AuthSession::signOut()
{
    std::optional<ClientSettings> settings;
    std::optional<Signed> state;
    {
        std::lock_guard lock(mutex_);
        settings = settings_;
        state = std::exchange(signed_, std::nullopt);
        pending_.reset();
        if (store_)
            store_->clear();
    }
    if (!settings)
        co_return;
    IdentityPool::shared().clear();
    if (state && state->tokens.refreshToken) {
        Platform::JSON body = { { "ClientId", settings->config.appClientId }, { "Token", *state->tokens.refreshToken } };
        try {
            co_await callUserPool(*settings, "RevokeToken", std::move(body));
        } catch (...) {
            // Signed out here whatever the pool says.
        }
    }
    publish("Auth.signedOut");
}

// Nobody signed in is a normal result here, nullopt, while an expired session throws, so a caller
// cannot mistake one for the other.
Platform::Task<std::optional<std::string>> AuthSession::idToken()
{
    std::optional<Signed> state = co_await current();
    if (!state)
        co_return std::nullopt;
    if (state->expired)
        throw AuthClientError(AuthClientError::Kind::sessionExpired, "The session has expired; sign in again");
    co_return state->tokens.idToken;
}

// Answers without waiting, where possible. An empty outer optional means that it cannot tell at
// once (not configured, expired or due for refresh), and idToken() has to be awaited. An empty
// inner one means that nobody is signed in.
std::optional<std::optional<std::string>> AuthSession::idTokenAtOnce() const
{
    std::lock_guard lock(mutex_);
    if (!settings_)
        return std::nullopt;
    if (!signed_)
        return std::optional<std::string>();
    if (signed_->expired || isDue(signed_->expiry))
        return std::nullopt;
    return std::optional<std::string>(signed_->tokens.idToken);
}

// Unlike idToken, this treats a missing user as an error, because the request cannot be authorised
// without a token.
Platform::Task<std::string> AuthSession::accessToken()
{
    std::optional<Signed> state = co_await current();
    if (!state)
        throw signedOutError("authorise the request");
    if (state->expired)
        throw AuthClientError(AuthClientError::Kind::sessionExpired, "The session has expired; sign in again");
    co_return state->tokens.accessToken;
}

}
