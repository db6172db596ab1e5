#pragma once

// The host's one road to its cloud backend. Every operation is a free function of this namespace; the
// asynchronous ones return a Platform::Task that continues on the caller's executor while the network work
// runs elsewhere.

#include "QZCloudLink/Errors.h"

#include <Platform/Data.h>

#include <map>
#include <optional>
#include <string>

namespace Platform {
template<typename T> class Task;
}

namespace QZCloudLink {

/// The six settings of the cloud backend, all required. `apiEndpoint` and `appSyncEndpoint` must be https
/// URLs: the calls carry temporary credentials and the user's token.
struct Config {
    std::string region;
    std::string apiEndpoint;
    std::string appSyncEndpoint;
    std::string userPoolId;
    std::string identityPoolId;
    std::string appClientId;
};

/// Configures the client once. Throws ConfigurationError when the client is already configured (the first
/// configuration stays in force) or when an endpoint is not an https URL (nothing is configured).
void configure(const Config& config);

using Query = std::map<std::string, std::string>;

/// Signed calls to the REST API: `apiEndpoint` followed by `path` as it stands, the query sent in canonical
/// order. Give the answer's body. Throw RESTError: httpStatus for an answer outside 200-299 (its body
/// dropped), network when no answer arrived, other for anything else (also before configure). Errors that are
/// not the client's pass unchanged.
Platform::Task<Platform::Data> get(std::string path, std::optional<Query> query = std::nullopt);
Platform::Task<Platform::Data> post(std::string path, std::optional<Platform::Data> body = std::nullopt,
    std::optional<Query> query = std::nullopt);
/// DELETE; `delete` is a keyword.
Platform::Task<Platform::Data> del(std::string path, std::optional<Query> query = std::nullopt,
    std::optional<Platform::Data> body = std::nullopt);

}
