/*
 * Runs the client's HTTPS requests as blocking transfers that coroutines await, under one request
 * policy set by prepare. callJSONService builds a POST, passes it to send, and turns an
 * unsuccessful answer into a ServiceError read from the body. Failures of the transfer itself
 * surface as Platform::URLError instead, and isNoAnswer tells callers which of those mean that
 * nothing came back.
 */
#include "http/HTTPS.h"

#include <Platform/JSONCoding.h>
#include <Platform/ThreadPool.h>

namespace QZCloudLink::detail {

std::atomic<bool> reuseConnections { true };

Platform::Executor& networkExecutor()
{
    // Never destroyed: a static pool would be joined after the kept connections' threads are gone.
    static Platform::ThreadPool* pool = new Platform::ThreadPool(4);
    return *pool;
}

// Overwrites whatever the caller set in these fields. The reuse switch is read here, so changing
// it affects only requests prepared afterwards.
void prepare(Platform::URLRequest& request)
{
    request.allowedSchemes = { "https" };
    request.followsRedirects = false;
    request.reusesConnection = reuseConnections.load();
    // The services answer a few hundred bytes of JSON: asking for compression costs more than it saves.
    request.acceptsCompression = false;
    // Nothing the client does reads an answer's header fields.
    request.collectsResponseHeaders = false;
}

Platform::Task<Platform::URLResponse> send(Platform::URLRequest request)
{
    prepare(request);
    // A named awaiter: g++ 12 destroys some temporaries of a co_await expression twice.
    NetworkAwaiter<Platform::URLResponse> transfer;
    // Capturing by reference works because request is a by-value parameter kept in this
    // coroutine's frame, which stays alive while suspended until the transfer ends.
    transfer.work = [&request] { return Platform::URLLoader::load(request); };
    Platform::URLResponse response = co_await transfer;
    co_return response;
}

bool isNoAnswer(const Platform::URLError& error)
{
    using Code = Platform::URLError::Code;
    switch (error.code()) {
    case Code::timedOut:
    case Code::cannotFindHost:
    case Code::cannotConnectToHost:
    case Code::networkConnectionLost:
    case Code::notConnectedToInternet:
    case Code::secureConnectionFailed:
    case Code::serverCertificateUntrusted:
        return true;
    default:
        return false;
    }
}

// The base is initialised first, so what() is built before type and message are moved into the
// members. Status 400 with type "NotAuthorizedException" and message "Expired" reads
// "NotAuthorizedException: Expired"; 500 with neither reads "HTTP status 500".
ServiceError::ServiceError(int status, std::optional<std::string> type, std::string message)
    : std::runtime_error((type ? *type : "HTTP status " + std::to_string(status)) + (message.empty() ? "" : ": " + message))
    , status_(status)
    , type_(std::move(type))
    , message_(std::move(message))
{
}

ServiceError serviceError(int status, const Platform::Data& body)
{
    std::optional<std::string> type;
    std::string message;
    try {
        Platform::JSON json = Platform::parseJSON(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        if (json.is_object()) {
            if (auto found = json.find("__type"); found != json.end() && found->is_string()) {
                std::string name = found->get<std::string>();
                // "com.amazonaws.cognito.identity.model#NotAuthorizedException" names the same error.
                if (auto hash = name.rfind('#'); hash != std::string::npos)
                    name = name.substr(hash + 1);
                // A name ending in '#' is empty by now and leaves the type absent.
                if (!name.empty())
                    type = name;
            }
            // The lower-case key wins; a value that is not text is passed over and the other
            // spelling tried.
            for (const char* key : { "message", "Message" })
                if (auto found = json.find(key); found != json.end() && found->is_string()) {
                    message = found->get<std::string>();
                    break;
                }
        }
    } catch (const Platform::DecodingError&) {
        // Not JSON: a failure without a service error underneath.
    }
    return ServiceError(status, std::move(type), std::move(message));
}

Platform::Task<Platform::Data> callJSONService(std::string endpoint, std::string target, std::string body)
{
    auto url = Platform::URL::parse(endpoint);
    if (!url)
        throw Platform::URLError(Platform::URLError::Code::badURL, "the service endpoint is no URL");
    Platform::URLRequest request { *url };
    request.httpMethod = "POST";
    request.setValue("application/x-amz-json-1.1", "Content-Type");
    request.setValue(std::move(target), "X-Amz-Target");
    request.httpBody = Platform::dataFromString(body);
    Platform::URLResponse response = co_await send(std::move(request));
    if (!response.isSuccess())
        throw serviceError(response.statusCode.value_or(0), response.data);
    // data is a member, so without std::move it would be copied.
    co_return std::move(response.data);
}

}
