// Turning reply bodies of the endpoint into lines on standard output.
#include "MCPBridge.h"

#include "JSONDepth.h"
#include "Text.h"

namespace ZelvoMCPBridge {

namespace {

// Lets eventStreamMessages() look for one kind of line end only.
std::string withoutCarriageReturns(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // CR LF becomes LF; a lone CR is no line end and stays
        result += text[i];
    }
    return result;
}

// Gives the same empty result for text that is too deep, is not JSON, or is JSON but no object,
// such as an array. The depth test has to come before the recursive parse.
std::optional<Json> parseObject(std::string_view text)
{
    if (isNestedDeeperThan(text, maximumJSONDepth))
        return std::nullopt;
    try {
        Json value = Json::parse(text);
        if (value.is_object())
            return value;
    } catch (const Json::exception&) {
    }
    return std::nullopt;
}

} // namespace

std::optional<Json> requestId(const Json& message)
{
    auto id = message.find("id");
    if (id == message.end())
        return std::nullopt;
    // Returns the JSON value and not its text, so that 7 and "7" stay different ids.
    if (id->is_string() && !id->get_ref<const std::string&>().empty())
        return *id;
    if (id->is_number())
        return *id;
    return std::nullopt;
}

std::optional<Json> withRequestId(Json object, const std::optional<Json>& id)
{
    if (requestId(object))
        return object;
    // An object with both a method and an error counts as a reply, the same rule as in write().
    if (auto method = object.find("method"); method != object.end() && method->is_string() && !object.contains("error"))
        return object;
    if (!id)
        return std::nullopt;
    // Also replaces an unusable id: {"id":null,"error":{}} answering request 7 goes out with the
    // id 7.
    object["id"] = *id;
    return object;
}

std::string_view trimReplyBody(std::string_view body)
{
    constexpr std::string_view trimSet = "\t\n\r ";
    auto first = body.find_first_not_of(trimSet);
    if (first == std::string_view::npos)
        return {};
    // The second search cannot fail, because a character outside the set was found above.
    return body.substr(first, body.find_last_not_of(trimSet) - first + 1);
}

std::vector<std::string> eventStreamMessages(std::string_view stream)
{
    std::string text = withoutCarriageReturns(stream);
    std::vector<std::string> messages;
    std::string_view rest = text;
    for (;;) {
        // A blank line ends an event, and whatever follows the last one counts as an event too.
        // "data: a\ndata:b\n\n" therefore gives "a\nb" and an empty message, which deliver()
        // skips.
        auto end = rest.find("\n\n");
        std::string_view event = rest.substr(0, end);
        std::string message;
        bool first = true;
        for (;;) {
            auto lineEnd = event.find('\n');
            std::string_view line = event.substr(0, lineEnd);
            if (line.substr(0, 5) == "data:") {
                std::string_view value = line.substr(5);
                // Only one space belongs to the field syntax; further ones are part of the data.
                if (!value.empty() && value.front() == ' ')
                    value.remove_prefix(1);
                // Tests a flag and not whether message is empty, since an empty first data line
                // still needs its line feed: "data:\ndata:x" gives "\nx".
                if (!first)
                    message += '\n';
                message += value;
                first = false;
            }
            if (lineEnd == std::string_view::npos)
                break;
            event.remove_prefix(lineEnd + 1);
        }
        messages.push_back(std::move(message));
        if (end == std::string_view::npos)
            return messages;
        rest.remove_prefix(end + 2);
    }
}

// Goes by the content and not the content type, which reinitialize() does not pass on.
std::optional<Json> parseMessageBody(std::string_view body)
{
    if (auto object = parseObject(body))
        return object;
    if (!isValidUTF8(body))
        return std::nullopt;
    for (const std::string& message : eventStreamMessages(body))
        if (auto object = parseObject(message))
            return object;
    return std::nullopt;
}

bool isSafeHeaderValue(std::string_view value)
{
    for (char c : value)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

void MCPBridge::deliverEventStream(std::string_view body, const std::optional<Json>& id)
{
    if (!isValidUTF8(body))
        return;
    for (const std::string& message : eventStreamMessages(body)) {
        // Notifications may come before the reply in one stream, so each event is written as its
        // own line.
        deliver(message, id);
        if (outputClosed_)
            return;
    }
}

void MCPBridge::deliver(std::string_view body, const std::optional<Json>& id)
{
    body = trimReplyBody(body);
    if (body.empty())
        return;
    std::optional<Json> object = parseObject(body);
    // Nothing is written here; for a request still unanswered, handleLine() then sends the error.
    if (!object)
        return;
    // Has to come before the next step, which moves the object away.
    storeProtocolVersion(*object);
    if (auto message = withRequestId(std::move(*object), id))
        write(*message);
}

void MCPBridge::captureProtocolVersion(std::string_view body)
{
    if (auto object = parseMessageBody(body))
        storeProtocolVersion(*object);
}

// Looks at each delivered object, not just at replies to initialize; one without a text at
// result.protocolVersion leaves the stored version as it is.
void MCPBridge::storeProtocolVersion(const Json& message)
{
    auto result = message.find("result");
    if (result == message.end() || !result->is_object())
        return;
    auto version = result->find("protocolVersion");
    if (version == result->end() || !version->is_string())
        return;
    const auto& text = version->get_ref<const std::string&>();
    // The version goes back on the wire as a header: a value that could split the header is not taken.
    if (!isSafeHeaderValue(text))
        return;
    // The ping thread reads this field in post().
    std::lock_guard guard(lock_);
    protocolVersion_ = text;
}

} // namespace ZelvoMCPBridge
