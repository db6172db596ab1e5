/*
 * Checks how a byte stream is cut into lines under a length limit, and how the id of an overlong
 * JSON message is recovered although the line itself is dropped. The splitter is fed with append
 * in arbitrary pieces and then emptied with next, which yields either a line or an overlong
 * marker. The scanner tests feed whole texts straight to the part that looks for the top-level id.
 */
#include "InputLineSplitter.h"

#include <gtest/gtest.h>

using namespace ZelvoMCPBridge;

namespace {

// Takes items until none is ready; an unfinished line stays inside the splitter and does not
// appear.
std::vector<InputLineSplitter::Item> drain(InputLineSplitter& splitter)
{
    std::vector<InputLineSplitter::Item> items;
    while (auto item = splitter.next())
        items.push_back(std::move(*item));
    return items;
}

} // namespace

TEST(InputLineSplitter, SplitsAtLineFeedsAcrossReads)
{
    InputLineSplitter splitter(1024);
    splitter.append("{\"a\":1}\n{\"b\"");
    // The second object is completed by this piece. Its carriage return stays in the line, the
    // blank line counts as an empty item, and the text without a line feed yields nothing.
    splitter.append(":2}\r\n\n{\"unfinished\"");
    auto items = drain(splitter);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::get<std::string>(items[0]), "{\"a\":1}");
    EXPECT_EQ(std::get<std::string>(items[1]), "{\"b\":2}\r");
    EXPECT_EQ(std::get<std::string>(items[2]), "");
}

TEST(InputLineSplitter, DropsOverlongLinesButFindsTheirId)
{
    InputLineSplitter splitter(64);
    // The SDK writes the id last, after the (large) params.
    std::string big = R"({"method":"tools/call","params":{"text":")" + std::string(200, 'x') + R"("},"jsonrpc":"2.0","id":42})";
    // The cuts fall after 30 and 130 bytes, so the 64 byte limit is passed in the second piece
    // while the id arrives in the third. The id is found only if scanning goes on after the text
    // has been given up.
    splitter.append(big.substr(0, 30));
    splitter.append(big.substr(30, 100));
    splitter.append(big.substr(130) + "\n{\"ok\":1}\n");
    auto items = drain(splitter);
    ASSERT_EQ(items.size(), 2u);
    ASSERT_TRUE(std::holds_alternative<InputLineSplitter::OverlongLine>(items[0]));
    EXPECT_EQ(std::get<InputLineSplitter::OverlongLine>(items[0]).idText, "42");
    EXPECT_EQ(std::get<std::string>(items[1]), "{\"ok\":1}");
}

TEST(InputLineSplitter, LineOfExactlyTheLimitIsKept)
{
    InputLineSplitter splitter(8);
    // The limit counts the bytes before the line feed: eight fit, nine do not.
    splitter.append("12345678\n123456789\n");
    auto items = drain(splitter);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::get<std::string>(items[0]), "12345678");
    EXPECT_TRUE(std::holds_alternative<InputLineSplitter::OverlongLine>(items[1]));
}

TEST(TopLevelIdScanner, FindsOnlyTheTopLevelId)
{
    // The id comes back as raw JSON text, with its quotes, escapes and surrounding blanks. The
    // comma and brace inside "a,\"}b" must not end the value, so the scanner has to follow strings
    // and escapes as well as nesting depth.
    struct Row {
        const char* description;
        std::string json;
        std::optional<std::string> idText;
    } rows[] = {
        { "number", R"({"id":7,"method":"x"})", "7" },
        { "text with escapes and commas", R"({"method":"x", "id" : "a,\"}b" })", R"( "a,\"}b" )" },
        { "nested ids are not the id", R"({"params":{"id":1,"list":[{"id":2}]},"method":"x"})", std::nullopt },
        { "key that only starts with id", R"({"idx":1,"identity":2})", std::nullopt },
        { "text value \"id\" is no key", R"({"name":"id","x":3})", std::nullopt },
        { "container id is unusable", R"({"id":{"a":1}})", std::nullopt },
        { "last duplicate wins", R"({"id":1,"id":2})", "2" },
        { "array at top level", R"([{"id":1}])", std::nullopt },
        { "not JSON at all", R"(hello "id": 3)", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // Scanning state builds up across feeds, so each row needs a fresh scanner.
        TopLevelIdScanner scanner;
        scanner.feed(row.json);
        EXPECT_EQ(scanner.idText(), row.idText);
    }
}
