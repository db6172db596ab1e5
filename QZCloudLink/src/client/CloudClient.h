#pragma once

#include "QZCloudLink/QZCloudLink.h"

#include <Platform/JSONCoding.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace QZCloudLink::detail {

/// What the configured client works with: the settings and the service endpoints that follow the region
/// (each replaced by its setting when one is given, for tests).
struct ClientSettings {
    Config config;
    std::string identityEndpoint; ///< ZELVO_CLOUD_IDENTITY_ENDPOINT, else the region's identity pool service
    std::string userPoolEndpoint; ///< ZELVO_CLOUD_USER_POOL_ENDPOINT, else the region's user pool service
};

/// The two-section configuration document (API settings, authentication settings).
Platform::JSON configurationDocument(const Config& config);

/// The process's one client: unconfigured, then configured once.
class CloudClient {
public:
    static CloudClient& shared();

    /// Throws ConfigurationError: an endpoint that is not https, or a client configured already.
    void configure(const Config& config);
    /// The settings in force; absent before configure.
    std::optional<ClientSettings> settings() const;
    /// The same, shared instead of copied (never changed once configured); null before configure.
    std::shared_ptr<const ClientSettings> settingsInForce() const;
    /// The configuration document in force (null before configure).
    Platform::JSON document() const;
    /// The components registered, in order of registration.
    std::vector<std::string> components() const;

    /// Back to unconfigured, for tests that configure anew.
    void resetForTesting();

    static constexpr const char* apiComponent = "zelvoAPI";
    static constexpr const char* authComponent = "zelvoCognitoAuth";

private:
    void registerComponent(const std::string& key);

    mutable std::mutex mutex_;
    std::shared_ptr<const ClientSettings> settings_;
    Platform::JSON document_;
    std::vector<std::string> components_;
};

/// The settings in force, or a throw of `error` built from a description when not configured.
template<typename Error>
std::shared_ptr<const ClientSettings> requireConfiguredShared(Error (*makeError)(std::string))
{
    auto settings = CloudClient::shared().settingsInForce();
    if (!settings)
        throw makeError("The cloud client is not configured: call configure before any other operation");
    return settings;
}

template<typename Error>
ClientSettings requireConfigured(Error (*makeError)(std::string))
{
    return *requireConfiguredShared(makeError);
}

}
