#pragma once

#include <Platform/JSONCoding.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Reading a GraphQL answer: usable data, or the messages of its errors. Takes any bytes.
namespace QZCloudLink::detail {

struct GraphQLMessages {
    std::vector<std::string> messages;
};

/// Data without errors gives the data; errors (with or without data) give every error's "message" in
/// order; an answer that is no GraphQL answer gives one message that says so.
std::variant<Platform::JSON, GraphQLMessages> classifyGraphQLAnswer(std::string_view body);
/// The same for an answer already read (a real-time message's payload).
std::variant<Platform::JSON, GraphQLMessages> classifyGraphQLValue(Platform::JSON answer);

/// True when the body is a GraphQL error answer (an object with an "errors" list).
bool isGraphQLErrorAnswer(std::string_view body);

/// The value reached by following "a.b" from `data`; absent when the path leads nowhere.
std::optional<Platform::JSON> followPath(const Platform::JSON& data, std::string_view path);

}
