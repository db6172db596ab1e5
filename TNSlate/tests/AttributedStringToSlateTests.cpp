/*
 * Pins the JSON that AttributedStringToSlate::convert builds from styled text, and the answers
 * containsLinks gives for ready-made documents. Small builders make attribute sets that carry a
 * single attribute, text() strings runs together, and table rows pair an input with a JSON
 * literal. The loops parse that literal and compare JSON values, so key order and spacing in the
 * tables do not matter, while an extra or missing key fails the row. The tests share no state and
 * can run in any order.
 */
#include "TNSlate/AttributedStringToSlate.h"

#include <Platform/AttributedText.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Platform::AttributedText;
using TNSlate::AttributedStringToSlate;
using json = nlohmann::json;

namespace {

using Attributes = AttributedText::Attributes;

// Sets the font and nothing else. The default name lets rows vary the traits alone; the row with
// fonts One and Two varies the name alone and still expects two leaves.
Attributes fontTraits(std::uint32_t traits, std::string name = "Body")
{
    // The initialisers are positional: font, underline style, link. Reordering the members of
    // Attributes means changing the three builders together.
    return Attributes { AttributedText::Font { std::move(name), 12, traits }, std::nullopt, std::nullopt };
}

// Takes the raw style number instead of a flag, because the number decides the mark: 0 expects no
// underline, 9 expects "underline":true.
Attributes underline(std::int64_t style)
{
    // Style 0 is stored as a present value, not as nullopt, so the row for it covers an underline
    // attribute that exists but is switched off.
    return Attributes { std::nullopt, style, std::nullopt };
}

// Accepts the three forms of link the rows use: a parsed URL, a plain string and a link object.
// They take different paths to the expected mark, so the form matters as much as the address.
Attributes link(AttributedText::Link value)
{
    return Attributes { std::nullopt, std::nullopt, std::move(value) };
}

// Builds a link object from property pairs. Rows spell out std::string and std::int64_t because
// the type of a value is part of what is tested: "internal" given as the integer 1 instead of true
// expects no link.
AttributedText::LinkObject linkObject(std::initializer_list<std::pair<const std::string, AttributedText::Value>> values)
{
    // Copies the pairs, as an initializer_list gives const access to its elements and nothing can
    // be moved out of it.
    return AttributedText::LinkObject { { values.begin(), values.end() } };
}

// Joins the runs in list order and puts nothing between them, so "a" and "b" become the single
// line "ab" with two runs. Line breaks have to be part of a piece.
AttributedText text(std::initializer_list<std::pair<std::string_view, Attributes>> runs)
{
    AttributedText result;
    for (const auto& [piece, attributes] : runs)
        result.append(piece, attributes);
    return result;
}

// The description is used for the failure trace, and the document is JSON source that the loops
// parse. The text is held by value, so a row does not depend on the temporaries that built it.
struct Row {
    const char* description;
    AttributedText text;
    const char* document;
};

}

// A text that is not empty gives one paragraph more than it has line breaks: "a\n\nb" has two
// breaks and gives three paragraphs, the middle one holding an empty leaf. A carriage return
// followed by a line feed counts as one break. Empty text is the exception and gives an empty
// array instead of one empty paragraph.
TEST(AttributedStringToSlate, SplitsLinesIntoParagraphs)
{
    const Row rows[] = {
        { "empty text", AttributedText(), "[]" },
        { "one character", AttributedText("a"), R"([{"type":"paragraph","children":[{"text":"a"}]}])" },
        { "line feed", AttributedText("a\nb"), R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":"b"}]}])" },
        { "carriage return and line feed", AttributedText("a\r\nb"),
            R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":"b"}]}])" },
        { "carriage return alone", AttributedText("a\rb"), R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":"b"}]}])" },
        { "final line feed", AttributedText("a\n"), R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":""}]}])" },
        { "final carriage return", AttributedText("a\r"), R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":""}]}])" },
        { "two line feeds", AttributedText("a\n\nb"),
            R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":""}]},{"type":"paragraph","children":[{"text":"b"}]}])" },
        { "a line feed alone", AttributedText("\n"), R"([{"type":"paragraph","children":[{"text":""}]},{"type":"paragraph","children":[{"text":""}]}])" },
        { "other separators stay in the line", AttributedText("a\u2028b\u2029c\u0085d"), R"([{"type":"paragraph","children":[{"text":"a\u2028b\u2029c\u0085d"}]}])" },
        { "characters outside the basic plane", AttributedText("\U0001F600\n\U0001F601"),
            R"([{"type":"paragraph","children":[{"text":"\uD83D\uDE00"}]},{"type":"paragraph","children":[{"text":"\uD83D\uDE01"}]}])" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        // A malformed literal makes json::parse throw, which ends the test at that row, whereas a
        // mere mismatch lets the remaining rows run.
        EXPECT_EQ(AttributedStringToSlate::convert(row.text), json::parse(row.document));
    }
}

// Leaves follow the runs: equal neighbours are not merged, and a run that crosses a line break is
// cut in two with its marks on both halves. A link that cannot be used costs the leaf its link
// mark but not its text.
TEST(AttributedStringToSlate, ReadsFontUnderlineAndLinkMarks)
{
    // For link objects, an external address gives "url" even when "internal" is true. Otherwise "
    // P1\n" is trimmed to the page id "P1", and an integer "asset" turns the target into a
    // resource id and drops the anchor. A plain string link is kept as given, with its leading
    // space.
    const Row rows[] = {
        { "runs that differ only in font stay apart", text({ { "a", fontTraits(0, "One") }, { "b", fontTraits(0, "Two") } }),
            R"([{"type":"paragraph","children":[{"text":"a"},{"text":"b"}]}])" },
        { "bold italic", text({ { "x", fontTraits(AttributedText::boldTrait | AttributedText::italicTrait) } }),
            R"([{"type":"paragraph","children":[{"text":"x","bold":true,"italic":true}]}])" },
        { "other traits are not read", text({ { "x", fontTraits(0x400) } }), R"([{"type":"paragraph","children":[{"text":"x"}]}])" },
        { "underline style 0", text({ { "x", underline(0) } }), R"([{"type":"paragraph","children":[{"text":"x"}]}])" },
        { "double underline", text({ { "x", underline(9) } }), R"([{"type":"paragraph","children":[{"text":"x","underline":true}]}])" },
        { "a run across a line break", text({ { "a\nb", fontTraits(AttributedText::boldTrait) }, { "c", {} } }),
            R"([{"type":"paragraph","children":[{"text":"a","bold":true}]},{"type":"paragraph","children":[{"text":"b","bold":true},{"text":"c"}]}])" },
        { "URL link", text({ { "x", link(*Platform::URL::parse("https://example.org/a")) } }),
            R"([{"type":"paragraph","children":[{"text":"x","link":{"url":"https://example.org/a","openInNewWindow":false,"attributes":{}}}]}])" },
        { "string link as given", text({ { "x", link(std::string(" mailto:a@b.c")) } }),
            R"([{"type":"paragraph","children":[{"text":"x","link":{"url":" mailto:a@b.c","openInNewWindow":false,"attributes":{}}}]}])" },
        { "javascript string", text({ { "x", link(std::string("javascript:alert(1)")) } }), R"([{"type":"paragraph","children":[{"text":"x"}]}])" },
        { "empty string", text({ { "x", link(std::string()) } }), R"([{"type":"paragraph","children":[{"text":"x"}]}])" },
        { "object with an external href", text({ { "x", link(linkObject({ { "href", std::string("https://a.org") }, { "internal", true } })) } }),
            R"([{"type":"paragraph","children":[{"text":"x","link":{"url":"https://a.org","openInNewWindow":false,"attributes":{}}}]}])" },
        { "page link", text({ { "x", link(linkObject({ { "href", std::string(" P1\n") }, { "internal", true }, { "anchor", std::string("top") }, { "opensNewWindow", true } })) } }),
            R"([{"type":"paragraph","children":[{"text":"x","link":{"pageId":"P1","openInNewWindow":true,"attributes":{},"anchor":"top"}}]}])" },
        { "page link without an empty anchor", text({ { "x", link(linkObject({ { "href", std::string("P1") }, { "internal", true }, { "anchor", std::string() } })) } }),
            R"([{"type":"paragraph","children":[{"text":"x","link":{"pageId":"P1","openInNewWindow":false,"attributes":{}}}]}])" },
        { "resource link drops the anchor", text({ { "x", link(linkObject({ { "href", std::string("R7") }, { "internal", true }, { "anchor", std::string("top") }, { "asset", std::int64_t(3) }, { "opensNewWindow", true } })) } }),
            R"([{"type":"paragraph","children":[{"text":"x","link":{"resourceId":"R7","openInNewWindow":true,"attributes":{}}}]}])" },
        { "not internal and no asset", text({ { "x", link(linkObject({ { "href", std::string("P1") }, { "anchor", std::string("top") } })) } }),
            R"([{"type":"paragraph","children":[{"text":"x"}]}])" },
        { "values of the wrong type are unanswered", text({ { "x", link(linkObject({ { "href", std::string("P1") }, { "internal", std::int64_t(1) }, { "asset", std::string("3") } })) } }),
            R"([{"type":"paragraph","children":[{"text":"x"}]}])" },
        { "blank href", text({ { "x", link(linkObject({ { "href", std::string(" \n") }, { "internal", true } })) } }),
            R"([{"type":"paragraph","children":[{"text":"x"}]}])" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        // Absent marks must be absent keys: a leaf with "bold":false would not equal the expected
        // leaf without "bold".
        EXPECT_EQ(AttributedStringToSlate::convert(row.text), json::parse(row.document));
    }
}

// The presence of the key decides, not its value: "link":null two levels down counts, and so does
// a link on a top-level element. In the last row the number 3 among the children makes the answer
// false, although its sibling carries a link.
TEST(AttributedStringToSlate, ContainsLinks)
{
    const std::pair<const char*, bool> rows[] = {
        { R"([])", false },
        { R"([{"type":"paragraph","children":[{"text":"a","bold":true}]}])", false },
        { R"([{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":"a","link":null}]}]}])", true },
        { R"([{"type":"paragraph","children":[{"text":"a"}]},{"link":{}}])", true },
        { R"([{"type":"paragraph","children":[{"text":"a","link":{}}, 3]}])", false },
    };
    // These rows have no description, so the JSON source itself identifies a failing one.
    for (const auto& [document, expected] : rows)
        EXPECT_EQ(AttributedStringToSlate::containsLinks(json::parse(document)), expected) << document;
}
