/*
 * Checks a Config, derives the service endpoints and a configuration document from it, and keeps
 * the results behind one mutex. The presence of settings_ is what marks the client as configured,
 * and registerComponent refuses from then on. The free function configure sets up CloudClient
 * first and AuthSession second, so a refused Config never reaches the session.
 */
#include "client/CloudClient.h"

#include "auth/AuthSession.h"

#include <cstdlib>

namespace QZCloudLink {

namespace detail {

namespace {

bool isHTTPS(const std::string& url)
{
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size())
        return false;
    // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
    // char can have.
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != scheme[i])
            return false;
    return url[scheme.size()] != '/';
}

std::string setting(const char* name, std::string fallback)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset and gives the fallback.
    return value && *value ? std::string(value) : std::move(fallback);
}

}

Platform::JSON configurationDocument(const Config& config)
{
    using Platform::JSON;
    JSON api = JSON::object();
    api["api"] = { { "endpointType", "REST" }, { "endpoint", config.apiEndpoint }, { "region", config.region },
        { "authorizationType", "AWS_IAM" } };
    api["zelvoStoreAPI"] = { { "endpointType", "GraphQL" }, { "endpoint", config.appSyncEndpoint }, { "region", "us-east-1" },
        { "authorizationType", "AMAZON_COGNITO_USER_POOLS" } };

    JSON auth = JSON::object();
    auth["CredentialsProvider"]["CognitoIdentity"]["Default"] = { { "PoolId", config.identityPoolId }, { "Region", config.region } };
    auth["CognitoUserPool"]["Default"] = { { "PoolId", config.userPoolId }, { "AppClientId", config.appClientId },
        { "Region", config.region }, { "authenticationFlowType", "CUSTOM_AUTH" } };
    auth["Auth"]["Default"] = { { "authenticationFlowType", "CUSTOM_AUTH" },
        { "passwordProtectionSettings", { { "passwordPolicyMinLength", 8 }, { "passwordPolicyCharacters", JSON::array() } } } };

    JSON document = JSON::object();
    document["api"][CloudClient::apiComponent] = std::move(api);
    document["auth"][CloudClient::authComponent] = std::move(auth);
    return document;
}

CloudClient& CloudClient::shared()
{
    static CloudClient client;
    return client;
}

// Reads settings_ and changes components_ without locking, so the caller must hold mutex_, as
// configure() does.
void CloudClient::registerComponent(const std::string& key)
{
    // A configured client takes no more components: a second configure fails here.
    if (settings_)
        throw ConfigurationError("The cloud client is configured already: components cannot be added after configuration");
    components_.push_back(key);
}

void CloudClient::configure(const Config& config)
{
    std::lock_guard lock(mutex_);
    // A second call skips the URL checks, so it fails in registerComponent with the message that
    // the client is configured already, whatever URLs it brings.
    if (!settings_) {
        // Both calls carry secrets: temporary credentials to the REST API, the user's token to GraphQL.
        if (!isHTTPS(config.apiEndpoint))
            throw ConfigurationError("apiEndpoint must be an https URL");
        if (!isHTTPS(config.appSyncEndpoint))
            throw ConfigurationError("appSyncEndpoint must be an https URL");
    }
    ClientSettings settings { config,
        setting("ZELVO_CLOUD_IDENTITY_ENDPOINT", "https://cognito-identity." + config.region + ".amazonaws.com/"),
        setting("ZELVO_CLOUD_USER_POOL_ENDPOINT", "https://cognito-idp." + config.region + ".amazonaws.com/") };
    // Either endpoint may come from the environment, so the check is made on the final values and
    // not on the defaults.
    if (!settings_ && (!isHTTPS(settings.identityEndpoint) || !isHTTPS(settings.userPoolEndpoint)))
        throw ConfigurationError("the identity and user pool endpoints must be https URLs");
    // Built before any member changes, so an exception up to here leaves the client as it was.
    Platform::JSON document = configurationDocument(config);
    registerComponent(apiComponent);
    registerComponent(authComponent);
    document_ = std::move(document);
    // Set last, since registerComponent throws once settings_ is there.
    settings_ = std::make_shared<const ClientSettings>(std::move(settings));
}

std::optional<ClientSettings> CloudClient::settings() const
{
    std::lock_guard lock(mutex_);
    if (!settings_)
        return std::nullopt;
    // Gives a full copy, while settingsInForce() shares the one object; a caller holding that
    // pointer keeps its settings even after a reset.
    return *settings_;
}

std::shared_ptr<const ClientSettings> CloudClient::settingsInForce() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

Platform::JSON CloudClient::document() const
{
    std::lock_guard lock(mutex_);
    return document_;
}

std::vector<std::string> CloudClient::components() const
{
    std::lock_guard lock(mutex_);
    return components_;
}

void CloudClient::resetForTesting()
{
    std::lock_guard lock(mutex_);
    settings_.reset();
    document_ = nullptr;
    components_.clear();
}

}

void configure(const Config& config)
{
    detail::CloudClient::shared().configure(config);
    // The call above returns only with settings in place and throws otherwise, which is why the
    // optional is read without a test. A second configure throws there, so the session is not
    // configured again.
    detail::AuthSession::shared().configure(*detail::CloudClient::shared().settings());
}

}
