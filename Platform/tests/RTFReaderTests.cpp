#include "Platform/RTFReader.h"

#include <gtest/gtest.h>

using Platform::AttributedText;
using Platform::Data;
using Platform::RTFReader;

namespace {

Data bytes(std::string_view text)
{
    return Data(text.begin(), text.end());
}

// The runs of a text as "text|traits|underline|link" strings, for compact expectations.
std::vector<std::string> describe(const AttributedText& text)
{
    std::vector<std::string> runs;
    text.enumerateAttributes({ 0, text.length() }, [&](const AttributedText::Attributes& attributes, AttributedText::Range range) {
        std::string run = text.attributedSubstring(range).utf8() + "|";
        if (attributes.font)
            run += std::to_string(attributes.font->symbolicTraits);
        run += "|" + std::to_string(attributes.underlineStyle.value_or(0)) + "|";
        if (attributes.link)
            run += std::get<std::string>(*attributes.link);
        runs.push_back(run);
    });
    return runs;
}

}

TEST(RTFReader, ReadsTextAndFormatting)
{
    using Runs = std::vector<std::string>;
    const std::pair<const char*, Runs> rows[] = {
        { R"({\rtf1\ansi Hello\par World})", { "Hello\nWorld|0|0|" } },
        { R"({\rtf1 a{\b b}c})", { "a|0|0|", "b|2|0|", "c|0|0|" } },
        { R"({\rtf1 \b\i x\b0 y\i0 z})", { "x|3|0|", "y|1|0|", "z|0|0|" } },
        { R"({\rtf1 \ul a\ulnone b\uldb c\ul0 d\ulwave e\plain f})", { "a|0|1|", "b|0|0|", "c|0|9|", "d|0|0|", "e|0|1|", "f|0|0|" } },
        { R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80})", { "café €|0|0|" } },
        { R"({\rtf1\ansi\ansicpg1251 \'c0})", { "А|0|0|" } },
        { R"({\rtf1\mac \'8e})", { "é|0|0|" } },
        // A font's character set decides the code page of its bytes, its name's included.
        { R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 \'c0rial;}{\f2\fcharset128 MS Gothic;}}\f0\'c0\f1\'c0\f2\'82\'a0})",
            { "À|0|0|", "А|0|0|", "あ|0|0|" } },
        { R"({\rtf1 \u8364?\uc2\u-10179\'3f\'3f\u-8704 ??!})", { "€😀!|0|0|" } },
        { R"({\rtf1 a\line b\tab c\emdash\~\{\}\\})", { "a\u2028b\tc\u2014\u00A0{}\\|0|0|" } },
        { "{\\rtf1 a\\\nb\r\nc}", { "a\nbc|0|0|" } },
        { R"({\rtf1{\fonttbl{\f0 Times;}}{\colortbl;\red0\green0\blue0;}{\*\generator x;}{\*\unknown y}{\info{\title t}}a{\pict\bin3 }}}}b})",
            { "ab|0|0|" } },
        { R"({\rtf1 {\field{\*\fldinst{HYPERLINK "https://example.org/"}}{\fldrslt{\ul link}}} after})",
            { "link|0|1|https://example.org/", " after|0|0|" } },
        { R"({\rtf1 {\field{\*\fldinst HYPERLINK \\l "top"}{\fldrslt up}}})", { "up|0|0|#top" } },
        { R"({\rtf1 {\field{\*\fldinst PAGE}{\fldrslt 3}}})", { "3|0|0|" } },
        { R"({\rtf1 done} trailing)", { "done|0|0|" } },
        { R"({\rtf1 unclosed {\b group)", { "unclosed |0|0|", "group|2|0|" } },
        { R"({\rtf1 })", {} },
    };
    for (const auto& [rtf, expected] : rows) {
        std::optional<AttributedText> text = RTFReader::readRTF(bytes(rtf));
        ASSERT_TRUE(text) << rtf;
        EXPECT_EQ(describe(*text), expected) << rtf;
    }
}

TEST(RTFReader, ReadsFontsFromTheTable)
{
    auto text = RTFReader::readRTF(bytes(R"({\rtf1\deff0{\fonttbl\f0\fswiss\fcharset0 Helvetica;\f1\fnil Courier{\*\panose 0};}\f1\fs36 a\plain b})"));
    ASSERT_TRUE(text);
    std::vector<AttributedText::Font> fonts;
    text->enumerateAttributes({ 0, text->length() }, [&](const AttributedText::Attributes& attributes, AttributedText::Range) {
        fonts.push_back(*attributes.font);
    });
    EXPECT_EQ(fonts, (std::vector<AttributedText::Font> { { "Courier", 18, 0 }, { "Helvetica", 12, 0 } }));
}

TEST(RTFReader, RefusesOtherData)
{
    for (std::string_view data : { "", "plain text", "{\\rt", "{\\rtx1 a}" })
        EXPECT_FALSE(RTFReader::readRTF(bytes(data))) << data;
    std::string deep = "{\\rtf1 " + std::string(600, '{') + "x";
    EXPECT_FALSE(RTFReader::readRTF(bytes(deep)));
}

TEST(RTFReader, FindsTheDocumentOfAFlatPackage)
{
    std::string flat = std::string("rtfd\0\0\0\3\0\0\0TXT.rtf", 18) + R"({\rtf1 inside}{\rtf1 image})";
    auto text = RTFReader::readRTFD(bytes(flat));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->utf8(), "inside");
    EXPECT_FALSE(RTFReader::readRTFD(bytes("rtfd no document")));
}
