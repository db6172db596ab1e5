#include "QZCloudLink/QZCloudLink.h"

#include "auth/AuthSession.h"
#include "auth/IdentityPool.h"
#include "auth/Logins.h"
#include "client/CloudClient.h"
#include "client/Clock.h"
#include "http/HTTPS.h"
#include "signing/SignatureV4.h"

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

// The last address parsed on this thread, with its parts as sent: calls to one path one after another
// (the common case) skip the URL parser, which cost more than signing the request.
const ParsedAddress& parsedAddress(const std::string& address)
{
    thread_local ParsedAddress last;
    if (!last.url || last.address != address) {
        last.url = Platform::URL::parse(address);
        last.sent = last.url ? split(last.url->absoluteString()) : SplitURL {};
        last.address = address;
    }
    return last;
}

Platform::Task<Platform::Data> signedCall(std::string method, std::string path, std::optional<Query> query, std::optional<Platform::Data> body)
{
    detail::ClientSettings settings = detail::requireConfigured(&RESTError::other);
    try {
        std::optional<std::string> idToken = co_await detail::idTokenForLogins();
        detail::TemporaryCredentials credentials = co_await detail::IdentityPool::shared().credentials(settings, std::move(idToken));

        detail::Fields queryFields;
        if (query)
            queryFields.assign(query->begin(), query->end());
        std::string canonicalQuery = detail::canonicalQuery(queryFields);
        std::string address = settings.config.apiEndpoint + path + (canonicalQuery.empty() ? "" : "?" + canonicalQuery);
        const ParsedAddress& parsed = parsedAddress(address);
        if (!parsed.url)
            throw RESTError::other("The REST request's URL is invalid");
        // Copies: the task may go on on another thread, whose last address is another.
        Platform::URL url = *parsed.url;
        // What is signed is the path and authority as they will be sent, after the URL parser's reading.
        SplitURL sent = parsed.sent;

        detail::SigningRequest signing;
        signing.method = method;
        signing.path = sent.path;
        signing.query = std::move(queryFields);
        signing.headers = { { "Host", sent.authority }, { "X-Amz-Date", detail::Clock::amzDate(detail::Clock::now()) },
            { "X-Amz-Security-Token", credentials.sessionToken } };
        if (body)
            signing.payload.assign(body->begin(), body->end());
        detail::Signature signature = detail::sign(signing, { credentials.accessKeyId, credentials.secretKey },
            { signing.headers[1].second, settings.config.region, "execute-api" });

        Platform::URLRequest request { std::move(url) };
        request.httpMethod = method;
        request.headers = std::move(signing.headers);
        request.setValue(signature.authorization, "Authorization");
        if (body) {
            request.setValue("application/json", "Content-Type");
            request.httpBody = std::move(body);
        }
        Platform::URLResponse response = co_await detail::send(std::move(request));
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
