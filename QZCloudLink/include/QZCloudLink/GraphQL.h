#pragma once

// GraphQL queries and mutations against the configured GraphQL API, authorised with the signed-in user's
// access token, decoded with Platform's typed decoder.

#include <Platform/JSONCoding.h>
#include <Platform/Task.h>

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QZCloudLink {

/// Every failure of a GraphQL call: the answer's error messages in order, or one message describing what
/// else failed (transport, status, signed out, not configured, data that does not decode).
class GraphQLFailure : public std::exception {
public:
    explicit GraphQLFailure(std::vector<std::string> messages);
    const std::vector<std::string>& messages() const { return messages_; }
    /// The messages joined by line feeds; empty for no messages.
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const GraphQLFailure& a, const GraphQLFailure& b) { return a.messages_ == b.messages_; }

private:
    std::vector<std::string> messages_;
    std::string description_;
};

using GraphQLVariables = std::map<std::string, Platform::JSON>;

namespace detail {
enum class GraphQLOperation { query, mutation };
/// The value at `decodePath` ("a.b") of the answer's data, or the whole data. Throws GraphQLFailure.
Platform::Task<Platform::JSON> graphQLData(GraphQLOperation operation, std::string document, std::optional<GraphQLVariables> variables,
    std::optional<std::string> decodePath);
/// `value` decoded as T; a value that does not decode throws GraphQLFailure with the decoder's description.
template<typename T>
T decodeGraphQL(const Platform::JSON& value)
{
    try {
        return Platform::JSONDecoder().decode<T>(value);
    } catch (const Platform::DecodingError& error) {
        throw GraphQLFailure({ error.what() });
    }
}
}

/// Throws GraphQLFailure for every failure of the call; nothing else.
template<typename T>
Platform::Task<T> query(std::string document, std::optional<GraphQLVariables> variables = std::nullopt,
    std::optional<std::string> decodePath = std::nullopt)
{
    Platform::JSON value = co_await detail::graphQLData(detail::GraphQLOperation::query, std::move(document), std::move(variables), std::move(decodePath));
    co_return detail::decodeGraphQL<T>(value);
}

template<typename T>
Platform::Task<T> mutate(std::string document, std::optional<GraphQLVariables> variables = std::nullopt,
    std::optional<std::string> decodePath = std::nullopt)
{
    Platform::JSON value = co_await detail::graphQLData(detail::GraphQLOperation::mutation, std::move(document), std::move(variables), std::move(decodePath));
    co_return detail::decodeGraphQL<T>(value);
}

}
