/*
 * Takes pasted data through the whole route to a Slate document. Bytes from a fixture file go on
 * an in-memory pasteboard under one type, the reader for that type turns them into attributed
 * text, and the converter's JSON is compared with a complete expected document. One test covers
 * RTF, the other archived styled text.
 */
#include "TNSlate/AttributedStringToSlate.h"

#include <Platform/Pasteboard.h>
#include <TNZelvoExtensions/PasteboardText.h>
#include <TNZelvoExtensions/PasteboardTypes.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <TestSupport/Files.h>

using TNSlate::AttributedStringToSlate;
using json = nlohmann::json;

namespace {

Platform::Data fixture(const std::string& path)
{
    // Paths start at ZELVO_SOURCE_DIR, so a test can also use a fixture kept in another module, as
    // the archive test does.
    return Platform::dataFromString(TestSupport::readFile(std::string(ZELVO_SOURCE_DIR) + "/" + path));
}

}

TEST(PastedStyledText, RTFBecomesRichText)
{
    Platform::MemoryPasteboard pasteboard;
    pasteboard.setData(fixture("TNSlate/tests/fixtures/pasted.rtf"), Platform::Pasteboard::rtf);
    auto text = TNZelvoExtensions::attributedStringFromRTF(pasteboard);
    // A null result must end the test here, because the next statement dereferences it.
    ASSERT_TRUE(text);
    // The expected document ends in a paragraph with one empty text, so an empty last line has to
    // survive the conversion.
    EXPECT_EQ(AttributedStringToSlate::convert(*text), json::parse(R"([
        {"type":"paragraph","children":[{"text":"Café "},{"text":"bold","bold":true},{"text":" and "},{"text":"italic","italic":true},
            {"text":" and "},{"text":"under","underline":true}]},
        {"type":"paragraph","children":[{"text":"link","link":{"url":"https://example.org/","openInNewWindow":false,"attributes":{}}},
            {"text":" € end"}]},
        {"type":"paragraph","children":[{"text":""}]}
    ])"));
}

TEST(PastedStyledText, ArchivedStyledTextBecomesRichText)
{
    Platform::MemoryPasteboard pasteboard;
    pasteboard.setData(fixture("TNZelvoExtensions/tests/fixtures/styled-text.archive"), TNZelvoExtensions::PasteboardType::tnStyledText);
    auto text = TNZelvoExtensions::attributedStringFromClassicStyledText(pasteboard);
    ASSERT_TRUE(text);
    json document = AttributedStringToSlate::convert(*text);
    EXPECT_EQ(document, json::parse(R"([
        {"type":"paragraph","children":[{"text":"Hello "},
            {"text":"bold link","bold":true,"italic":true,"underline":true,"link":{"url":"https://example.org/docs","openInNewWindow":false,"attributes":{}}}]},
        {"type":"paragraph","children":[{"text":"next page","link":{"pageId":"PAGE-1","openInNewWindow":false,"attributes":{},"anchor":"top"}}]}
    ])"));
    EXPECT_TRUE(AttributedStringToSlate::containsLinks(document));
}
