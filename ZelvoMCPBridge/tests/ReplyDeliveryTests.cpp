/*
 * Checks the text helpers a reply passes through: splitting an event stream into messages, finding
 * the one JSON message in a body, giving a reply the id of its request, trimming, UTF-8 validation
 * and the rule for header values. The helpers are called directly on literal input, so no process
 * or connection is needed. The table-driven tests name the current row with SCOPED_TRACE, and
 * their EXPECT macros let later rows run after a failure.
 */
#include "MCPBridge.h"
#include "Text.h"

#include <gtest/gtest.h>

using namespace ZelvoMCPBridge;

// A blank line closes an event, and whatever follows the last one still counts as an event. So the
// first row, which ends in a blank line, expects a third, empty message, while an event without
// data lines gives an empty string instead of being left out.
TEST(EventStream, MessagesOfEachEvent)
{
    struct Row {
        const char* description;
        std::string stream;
        std::vector<std::string> messages;
    } rows[] = {
        { "two events", "event: message\ndata: {\"a\":1}\n\ndata: {\"b\":2}\n\n", { "{\"a\":1}", "{\"b\":2}", "" } },
        { "CR LF line ends", "data: {\"a\":1}\r\n\r\ndata: x\r\n", { "{\"a\":1}", "x" } },
        { "comments, ids and retry lines are ignored", ": ping\nid: 4\nretry: 10\ndata: x\n", { "x" } },
        { "data lines of one event are joined", "data: {\ndata: \"a\":1}\n", { "{\n\"a\":1}" } },
        { "one space is removed, not two", "data:x\ndata:  y\n", { "x\n y" } },
        { "a data line after a blank is no data line", " data: x\n", { "" } },
        { "a lone CR is no line end", "data: a\rdata: b\n", { "a\rdata: b" } },
        { "three line feeds leave an empty line in the next event", "data: a\n\n\ndata: b", { "a", "b" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(eventStreamMessages(row.stream), row.messages);
    }
}

// An id counts when it is a number or a non-empty string. The empty string, null, booleans and
// arrays are treated like an absent id.
TEST(ReplyDelivery, RequestIdRule)
{
    struct Row {
        const char* message;
        std::optional<Json> id;
    } rows[] = {
        { R"({"id":7})", Json(7) },
        { R"({"id":"a"})", Json("a") },
        { R"({"id":1.5})", Json(1.5) },
        { R"({"id":-3})", Json(-3) },
        { R"({"id":""})", std::nullopt },
        { R"({"id":null})", std::nullopt },
        { R"({"id":true})", std::nullopt },
        { R"({"id":[1]})", std::nullopt },
        { R"({"method":"x"})", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(requestId(Json::parse(row.message)), row.id);
    }
}

// A message with "result" or "error" is a reply and must leave with a usable id; one with just
// "method" passes unchanged. When the request had no id either, an unanswerable reply gives no
// value.
TEST(ReplyDelivery, GivesIdLessRepliesTheRequestId)
{
    struct Row {
        const char* description;
        const char* reply;
        std::optional<Json> requestId;
        std::optional<const char*> written;
    } rows[] = {
        { "own id kept", R"({"id":9,"result":{}})", Json(5), R"({"id":9,"result":{}})" },
        { "null id replaced", R"({"id":null,"result":{}})", Json(5), R"({"id":5,"result":{}})" },
        { "boolean id replaced", R"({"id":false,"error":{}})", Json("r"), R"({"id":"r","error":{}})" },
        { "missing id added", R"({"result":{}})", Json(5), R"({"id":5,"result":{}})" },
        { "null id answering a notification is dropped", R"({"id":null,"result":{}})", std::nullopt, std::nullopt },
        { "notification of the endpoint passes", R"({"method":"notifications/progress"})", Json(5),
          R"({"method":"notifications/progress"})" },
        { "method with error is a reply", R"({"method":"x","error":{}})", Json(5), R"({"error":{},"id":5,"method":"x"})" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto result = withRequestId(Json::parse(row.reply), row.requestId);
        // Both sides are compared as parsed JSON, so key order and spacing do not count.
        if (row.written)
            EXPECT_EQ(result, Json::parse(*row.written));
        else
            EXPECT_FALSE(result);
    }
}

// The second row's stream splits into an empty message, the object and another empty message, so
// the empty ones must be passed over. The last row wants a plain "no message" from 100000 open
// brackets, not a crash.
TEST(ReplyDelivery, MessageBodyOfJSONOrEventStream)
{
    struct Row {
        const char* description;
        std::string body;
        std::optional<Json> message;
    } rows[] = {
        { "plain JSON", R"( {"a":1} )", Json::parse(R"({"a":1})") },
        { "comment first, reply second", ": keep\n\ndata: {\"a\":2}\n\n", Json::parse(R"({"a":2})") },
        { "array is no message", "[1]", std::nullopt },
        { "not UTF-8", "data: {\"a\":\"\xff\"}\n\n", std::nullopt },
        { "nested too deep", std::string(100000, '['), std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(parseMessageBody(row.body), row.message);
    }
}

// The no-break space (C2 A0) is not ASCII and has to stay, unlike in the Unicode trim tested
// below.
TEST(ReplyDelivery, TrimsOnlyASCIIBlanksFromReplies)
{
    EXPECT_EQ(trimReplyBody(" \t\r\n{}\r\n"), "{}");
    EXPECT_EQ(trimReplyBody("\xC2\xA0{}"), "\xC2\xA0{}");
    EXPECT_EQ(trimReplyBody(" \r\n"), "");
}

TEST(Text, TrimsUnicodeWhiteSpaceAndValidatesUTF8)
{
    EXPECT_EQ(trimWhitespaceAndNewlines("\xE2\x80\xA8 \t{}\r\xC2\x85\xE3\x80\x80"), "{}");
    EXPECT_EQ(trimWhitespaceAndNewlines("\r"), "");
    EXPECT_EQ(trimWhitespaceAndNewlines("a\xC3\xA9"), "a\xC3\xA9");

    EXPECT_TRUE(isValidUTF8("plain \xC3\xA9 \xF0\x9F\x90\xA2"));
    // In order: a byte UTF-8 never uses, an overlong form, a surrogate, a code point above
    // U+10FFFF, a sequence cut short and a lone continuation byte.
    for (const char* bad : { "\xff", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80" }) {
        SCOPED_TRACE(testing::PrintToString(std::string(bad)));
        EXPECT_FALSE(isValidUTF8(bad));
    }
}

TEST(ReplyDelivery, HeaderValuesMustBeVisibleASCII)
{
    EXPECT_TRUE(isSafeHeaderValue("2025-06-18"));
    EXPECT_TRUE(isSafeHeaderValue("b3f1c2d4-0a9e-4c77-9b1e-5f7d1c2a3e4f"));
    // The strings are std::string, and the one with a NUL gets its length 3, because a C string
    // would end at "a" and pass the check.
    for (std::string bad : std::vector<std::string> { "2025\r\nX-Injected: 1", "a\nb", "a b", std::string("a\0b", 3), "caf\xC3\xA9" }) {
        SCOPED_TRACE(testing::PrintToString(bad));
        EXPECT_FALSE(isSafeHeaderValue(bad));
    }
}
