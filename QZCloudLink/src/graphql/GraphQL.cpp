/*
 * Runs one query or mutation over HTTPS and returns its data as JSON. graphQLData reads the
 * settings, gets an access token, builds the body and hands it to post, then classifies the answer
 * and, if asked, follows a path into the data. The transport, sign-in and service errors caught on
 * the way become a GraphQLFailure with a single message.
 */
#include "QZCloudLink/GraphQL.h"

#include "auth/AuthSession.h"
#include "auth/IdentityPool.h"
#include "client/CloudClient.h"
#include "graphql/Answers.h"
#include "http/HTTPS.h"

namespace QZCloudLink {

GraphQLFailure::GraphQLFailure(std::vector<std::string> messages)
    : messages_(std::move(messages))
{
    // The line break goes between messages and not at either end; an empty list leaves the
    // description empty.
    for (std::size_t i = 0; i < messages_.size(); ++i)
        description_ += (i ? "\n" : "") + messages_[i];
}

namespace detail {

namespace {

GraphQLFailure oneMessage(std::string text) { return GraphQLFailure({ std::move(text) }); }

// The endpoint parsed once per thread: parsing it for every call cost as much as the rest of the call's set-up.
const std::optional<Platform::URL>& endpointURL(const std::string& endpoint)
{
    thread_local std::string parsedFrom;
    thread_local std::optional<Platform::URL> parsed;
    // The text is compared as well, because this call's endpoint may differ from the last one's; a
    // text that did not parse is tried again.
    if (!parsed || parsedFrom != endpoint) {
        parsed = Platform::URL::parse(endpoint);
        parsedFrom = endpoint;
    }
    return parsed;
}

Platform::Task<Platform::Data> post(ClientSettings settings, std::string accessToken, std::string body)
{
    // The reference belongs to the current thread. The URL is copied into the request before the
    // co_await, after which the coroutine may go on in another thread.
    const std::optional<Platform::URL>& url = endpointURL(settings.config.appSyncEndpoint);
    if (!url)
        throw oneMessage("The GraphQL endpoint is no URL");
    Platform::URLRequest request { *url };
    request.httpMethod = "POST";
    request.setValue("application/json", "Content-Type");
    request.setValue(std::move(accessToken), "Authorization");
    request.httpBody = Platform::dataFromString(body);
    Platform::URLResponse response = co_await send(std::move(request));
    // A view into the response's own bytes, so it is used up before they are moved out at the end.
    std::string_view text(reinterpret_cast<const char*>(response.data.data()), response.data.size());
    if (!response.isSuccess()) {
        if (isGraphQLErrorAnswer(text))
            throw GraphQLFailure(std::get<GraphQLMessages>(classifyGraphQLAnswer(text)).messages);
        throw oneMessage("The GraphQL API answered with HTTP status " + std::to_string(response.statusCode.value_or(0)));
    }
    co_return std::move(response.data);
}

}

Platform::Task<Platform::JSON> graphQLData(GraphQLOperation, std::string document, std::optional<GraphQLVariables> variables,
    std::optional<std::string> decodePath)
{
    // Queries and mutations travel alike: the document says which it is.
    ClientSettings settings = requireConfigured(+[](std::string text) { return GraphQLFailure({ std::move(text) }); });
    // Declared outside the try, so that the answer is classified after the translation of
    // exceptions is over.
    Platform::Data answer;
    try {
        std::string token = co_await AuthSession::shared().accessToken();
        Platform::JSON body = { { "query", document } };
        if (variables) {
            Platform::JSON object = Platform::JSON::object();
            for (auto& [name, value] : *variables)
                object[name] = std::move(value);
            body["variables"] = std::move(object);
        }
        answer = co_await post(settings, std::move(token), Platform::serializeJSON(body));
    } catch (const Platform::URLError& error) {
        throw oneMessage(error.what());
    } catch (const AuthClientError& error) {
        throw oneMessage(error.what());
    } catch (const ServiceError& error) {
        throw oneMessage(error.what());
    } catch (const ClientError& error) {
        throw oneMessage(error.what());
    }
    auto outcome = classifyGraphQLAnswer(std::string_view(reinterpret_cast<const char*>(answer.data()), answer.size()));
    if (auto* messages = std::get_if<GraphQLMessages>(&outcome))
        throw GraphQLFailure(std::move(messages->messages));
    Platform::JSON& data = std::get<Platform::JSON>(outcome);
    if (!decodePath)
        co_return std::move(data);
    auto value = followPath(data, *decodePath);
    // A JSON null at the path is a value and is returned; a missing key or a non-object on the way
    // fails.
    if (!value)
        throw oneMessage("The answer's data holds no value at \"" + *decodePath + "\"");
    co_return std::move(*value);
}

}

}
