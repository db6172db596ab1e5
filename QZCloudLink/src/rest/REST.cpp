#include "QZCloudLink/QZCloudLink.h"

#include "auth/AuthSession.h"
#include "auth/IdentityPool.h"
#include "auth/Logins.h"
#include "client/CloudClient.h"
#include "client/Clock.h"
#include "http/HTTPS.h"
#include "signing/SignatureV4.h"

#include <memory>

namespace QZCloudLink {

RESTError RESTError::httpStatus(int code)
{
    return RESTError(Kind::httpStatus, code, "The REST API answered with HTTP status " + std::to_string(code));
}

RESTError RESTError::other(std::string description) { return RESTError(Kind::other, std::nullopt, std::move(description)); }

RESTError RESTError::network() { return RESTError(Kind::network, std::nullopt, "The REST request failed in transport: no answer arrived"); }

namespace {

struct SplitURL {
    std::string authority;
    std::string path;
};

// The authority and path of a URL as it will be sent ("https://host:port/path?query").
SplitURL split(const std::string& url)
{
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t pathStart = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, pathStart == std::string::npos ? std::string::npos : pathStart - start);
    std::string path;
    if (pathStart != std::string::npos && url[pathStart] == '/')
        path = url.substr(pathStart, url.find_first_of("?#", pathStart) - pathStart);
    return { authority, path.empty() ? "/" : path };
}

struct ParsedAddress {
    std::string address;
    std::optional<Platform::URL> url;
    SplitURL sent;
};

// True when `address` is `endpoint`, `path` and, unless empty, "?" and `query`, one after another.
bool isAddress(std::string_view address, std::string_view endpoint, std::string_view path, std::string_view query)
{
    if (address.size() != endpoint.size() + path.size() + (query.empty() ? 0 : query.size() + 1) || !address.starts_with(endpoint))
        return false;
    address.remove_prefix(endpoint.size());
    if (!address.starts_with(path))
        return false;
    address.remove_prefix(path.size());
    return query.empty() || (address.front() == '?' && address.substr(1) == query);
}

// The last address parsed on this thread (the endpoint, the path and the query if any), with its parts as sent:
// calls to one path one after another (the common case) neither join the address again nor run the URL parser,
// which cost more than signing the request. Shared, not copied: the task may go on on another thread, whose last
// address is another.
std::shared_ptr<const ParsedAddress> parsedAddress(const std::string& endpoint, const std::string& path, const std::string& query)
{
    thread_local std::shared_ptr<const ParsedAddress> last;
    if (!last || !isAddress(last->address, endpoint, path, query)) {
        auto parsed = std::make_shared<ParsedAddress>();
        parsed->address.reserve(endpoint.size() + path.size() + query.size() + 1);
        parsed->address.append(endpoint).append(path);
        if (!query.empty())
            parsed->address.append("?").append(query);
        parsed->url = Platform::URL::parse(parsed->address);
        parsed->sent = parsed->url ? split(parsed->url->absoluteString()) : SplitURL {};
        last = std::move(parsed);
    }
    return last;
}

// The signed-in user's ID token and the identity pool's credentials for it: kept ones taken at once (every
// call but the first and those after a renewal), else awaited.
Platform::Task<std::shared_ptr<const detail::TemporaryCredentials>> fetchCredentials(const detail::ClientSettings& settings)
{
    std::optional<std::string> idToken;
    if (auto atOnce = detail::idTokenForLoginsAtOnce())
        idToken = std::move(*atOnce);
    else
        idToken = co_await detail::idTokenForLogins();
    detail::TemporaryCredentials fetched = co_await detail::IdentityPool::shared().credentials(settings, std::move(idToken));
    co_return std::make_shared<const detail::TemporaryCredentials>(std::move(fetched));
}

std::shared_ptr<const detail::TemporaryCredentials> keptCredentials()
{
    auto idToken = detail::idTokenForLoginsAtOnce();
    return idToken ? detail::IdentityPool::shared().keptCredentials(*idToken) : nullptr;
}

// The request of a signed call, signed and prepared. A function of its own rather than part of the call's task:
// the task's frame would hold every text signing uses, and a frame of more than a kilobyte took the heap's slow
// path for large blocks on every call.
Platform::URLRequest signedRequest(const detail::ClientSettings& settings, const detail::TemporaryCredentials& credentials,
    std::string method, const std::string& path, const std::optional<Query>& query, std::optional<Platform::Data> body)
{
    detail::Fields queryFields;
    if (query)
        queryFields.assign(query->begin(), query->end());
    std::string canonicalQuery = detail::canonicalQuery(queryFields);
    std::shared_ptr<const ParsedAddress> parsed = parsedAddress(settings.config.apiEndpoint, path, canonicalQuery);
    if (!parsed->url)
        throw RESTError::other("The REST request's URL is invalid");

    // What is signed is the path and authority as they will be sent, after the URL parser's reading; the
    // signed fields go out as they were signed.
    detail::SigningRequest signing;
    signing.method = method;
    signing.path = parsed->sent.path;
    signing.query = std::move(queryFields);
    signing.headers.reserve(5);
    signing.headers.emplace_back("Host", parsed->sent.authority);
    signing.headers.emplace_back("X-Amz-Date", detail::Clock::amzDate(detail::Clock::now()));
    signing.headers.emplace_back("X-Amz-Security-Token", credentials.sessionToken);
    if (body)
        signing.payload = std::string_view(reinterpret_cast<const char*>(body->data()), body->size());
    std::string authorization = detail::authorization(signing, { credentials.accessKeyId, credentials.secretKey },
        { signing.headers[1].second, settings.config.region, "execute-api" });

    Platform::URLRequest request { *parsed->url };
    request.httpMethod = std::move(method);
    request.headers = std::move(signing.headers);
    request.setValue(std::move(authorization), "Authorization");
    if (body) {
        request.setValue("application/json", "Content-Type");
        request.httpBody = std::move(body);
    }
    detail::prepare(request);
    return request;
}

Platform::Task<Platform::Data> signedCall(std::string method, std::string path, std::optional<Query> query, std::optional<Platform::Data> body)
{
    std::shared_ptr<const detail::ClientSettings> settings = detail::requireConfiguredShared(&RESTError::other);
    try {
        std::shared_ptr<const detail::TemporaryCredentials> credentials = keptCredentials();
        if (!credentials)
            credentials = co_await fetchCredentials(*settings);
        Platform::URLRequest request = signedRequest(*settings, *credentials, std::move(method), path, query, std::move(body));
        // The transfer awaited right here rather than through send(): one task frame and two moves of the
        // request and answer fewer on every call.
        detail::NetworkAwaiter<Platform::URLResponse> transfer; // named: see send()
        transfer.work = [&request] { return Platform::URLLoader::load(request); };
        Platform::URLResponse response = co_await transfer;
        if (!response.isSuccess())
            throw RESTError::httpStatus(response.statusCode.value_or(0));
        co_return std::move(response.data);
    } catch (const Platform::URLError& error) {
        if (detail::isNoAnswer(error))
            throw RESTError::network();
        throw RESTError::other(error.what());
    } catch (const detail::ServiceError& error) {
        throw RESTError::other(std::string("The identity pool refused credentials: ") + error.what());
    } catch (const detail::ClientError& error) {
        throw RESTError::other(error.what());
    } catch (const detail::AuthClientError& error) {
        throw RESTError::other(error.what());
    }
}

}

Platform::Task<Platform::Data> get(std::string path, std::optional<Query> query)
{
    return signedCall("GET", std::move(path), std::move(query), std::nullopt);
}

Platform::Task<Platform::Data> post(std::string path, std::optional<Platform::Data> body, std::optional<Query> query)
{
    return signedCall("POST", std::move(path), std::move(query), std::move(body));
}

Platform::Task<Platform::Data> del(std::string path, std::optional<Query> query, std::optional<Platform::Data> body)
{
    return signedCall("DELETE", std::move(path), std::move(query), std::move(body));
}

}
