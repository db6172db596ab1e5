/*
 * Trades an optional ID token for temporary credentials in two calls: the first asks the pool for
 * an identity, the second for credentials of that identity. The outcome sits in a single slot
 * beside the token it was got with, and both lookups compare tokens before they hand anything out.
 * The mutex guards that slot and is free during the network calls, so two callers who find nothing
 * kept may each ask the pool; the later to finish fills the slot.
 */
#include "auth/IdentityPool.h"

#include "client/Clock.h"
#include "http/HTTPS.h"

#include <Platform/JSONCoding.h>

namespace QZCloudLink::detail {

namespace {

// Without a token the body goes out as it came, with no Logins member, which is how a guest asks.
Platform::JSON withLogins(Platform::JSON body, const ClientSettings& settings, const std::optional<std::string>& idToken)
{
    if (idToken)
        body["Logins"] = { { "cognito-idp." + settings.config.region + ".amazonaws.com/" + settings.config.userPoolId, *idToken } };
    return body;
}

// The result points into `object`, so the parsed document must outlive it: credentials() keeps
// `json` in a variable while it reads `granted`.
const Platform::JSON& member(const Platform::JSON& object, const char* key, bool (Platform::JSON::*kind)() const noexcept)
{
    auto found = object.find(key);
    if (found == object.end() || !((*found).*kind)())
        throw ClientError(std::string("the identity pool's answer has no valid \"") + key + "\"");
    return *found;
}

Platform::JSON parseAnswer(const Platform::Data& data)
{
    try {
        Platform::JSON json = Platform::parseJSON(data);
        if (!json.is_object())
            throw ClientError("the identity pool's answer is no JSON object");
        return json;
    } catch (const Platform::DecodingError&) {
        throw ClientError("the identity pool's answer is no JSON");
    }
}

}

IdentityPool& IdentityPool::shared()
{
    static IdentityPool pool;
    return pool;
}

void IdentityPool::clear()
{
    std::lock_guard lock(mutex_);
    kept_.reset();
}

std::shared_ptr<const TemporaryCredentials> IdentityPool::keptCredentials(const std::optional<std::string>& idToken)
{
    std::lock_guard lock(mutex_);
    // With the margin of 60 seconds, credentials that expire at 12:10:00 are handed out until just
    // before 12:09:00; from then on the caller gets null.
    if (kept_ && kept_->idToken == idToken && kept_->credentials && Clock::now() + renewalMargin < kept_->credentials->expiration)
        return kept_->credentials;
    return nullptr;
}

Platform::Task<TemporaryCredentials> IdentityPool::credentials(ClientSettings settings, std::optional<std::string> idToken)
{
    std::optional<std::string> identityId;
    {
        std::lock_guard lock(mutex_);
        if (kept_ && kept_->idToken == idToken) {
            if (kept_->credentials && Clock::now() + renewalMargin < kept_->credentials->expiration)
                co_return *kept_->credentials;
            // Same token but credentials due: the identity still holds, so GetId is skipped and
            // one call is enough.
            identityId = kept_->identityId;
        }
    }
    if (!identityId) {
        Platform::JSON body = withLogins({ { "IdentityPoolId", settings.config.identityPoolId } }, settings, idToken);
        Platform::Data answer = co_await callJSONService(settings.identityEndpoint, "AWSCognitoIdentityService.GetId", Platform::serializeJSON(body));
        identityId = member(parseAnswer(answer), "IdentityId", &Platform::JSON::is_string).get<std::string>();
    }
    Platform::JSON body = withLogins({ { "IdentityId", *identityId } }, settings, idToken);
    Platform::Data answer = co_await callJSONService(settings.identityEndpoint, "AWSCognitoIdentityService.GetCredentialsForIdentity",
        Platform::serializeJSON(body));
    Platform::JSON json = parseAnswer(answer);
    const Platform::JSON& granted = member(json, "Credentials", &Platform::JSON::is_object);
    TemporaryCredentials credentials {
        member(granted, "AccessKeyId", &Platform::JSON::is_string).get<std::string>(),
        member(granted, "SecretKey", &Platform::JSON::is_string).get<std::string>(),
        member(granted, "SessionToken", &Platform::JSON::is_string).get<std::string>(),
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(member(granted, "Expiration", &Platform::JSON::is_number).get<double>()))),
    };
    // Locked only after the last co_await: a coroutine may resume on another thread, and a mutex
    // must be unlocked by the thread that locked it.
    std::lock_guard lock(mutex_);
    kept_ = Kept { idToken, *identityId, std::make_shared<const TemporaryCredentials>(credentials) };
    co_return credentials;
}

}
