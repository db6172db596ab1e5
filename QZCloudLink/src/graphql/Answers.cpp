/*
 * Sorts the JSON text of a GraphQL answer into usable data or a list of error messages, and looks
 * up values inside the data. Text goes through one parser that turns unreadable or non-object
 * input into an absent value, so that callers get a message or false instead of a decoding
 * exception.
 */
#include "graphql/Answers.h"

namespace QZCloudLink::detail {

namespace {

std::optional<Platform::JSON> parsedObject(std::string_view body)
{
    try {
        Platform::JSON json = Platform::parseJSON(body);
        if (json.is_object())
            return json;
    } catch (const Platform::DecodingError&) {
    }
    return std::nullopt;
}

GraphQLMessages messagesOf(const Platform::JSON& errors)
{
    GraphQLMessages result;
    for (const auto& error : errors) {
        auto message = error.is_object() ? error.find("message") : error.end();
        if (error.is_object() && message != error.end() && message->is_string())
            result.messages.push_back(message->get<std::string>());
        else
            result.messages.push_back("A GraphQL error without a message");
    }
    return result;
}

}

std::variant<Platform::JSON, GraphQLMessages> classifyGraphQLAnswer(std::string_view body)
{
    auto json = parsedObject(body);
    if (!json)
        return GraphQLMessages { { "The GraphQL answer is no JSON object" } };
    return classifyGraphQLValue(std::move(*json));
}

std::variant<Platform::JSON, GraphQLMessages> classifyGraphQLValue(Platform::JSON answer)
{
    if (!answer.is_object())
        return GraphQLMessages { { "The GraphQL answer is no JSON object" } };
    auto errors = answer.find("errors");
    auto data = answer.find("data");
    bool hasData = data != answer.end() && !data->is_null();
    // A list with entries wins even when data came too; an empty list beside real data counts as
    // no error. Data that is null counts as absent.
    if (errors != answer.end() && errors->is_array() && (!errors->empty() || !hasData))
        return messagesOf(*errors);
    if (!hasData)
        return GraphQLMessages { { "The GraphQL answer holds neither data nor errors" } };
    return std::move(*data);
}

bool isGraphQLErrorAnswer(std::string_view body)
{
    auto json = parsedObject(body);
    if (!json)
        return false;
    auto errors = json->find("errors");
    return errors != json->end() && errors->is_array();
}

// Walks one key per turn: for "a.b" the first turn takes "a" and sets start to 2, the second takes
// "b" and sets start to 4, past the size of 3. An empty path still makes one turn and looks up the
// key "".
std::optional<Platform::JSON> followPath(const Platform::JSON& data, std::string_view path)
{
    const Platform::JSON* value = &data;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('.', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string key(path.substr(start, end - start));
        if (!value->is_object())
            return std::nullopt;
        auto found = value->find(key);
        if (found == value->end())
            return std::nullopt;
        value = &*found;
        start = end + 1;
    }
    return *value;
}

}
