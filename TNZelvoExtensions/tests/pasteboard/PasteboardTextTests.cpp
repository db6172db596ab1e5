/*
 * Checks how HTML, RTF and archived styled text are read from a pasteboard. Raw bytes are put into
 * a MemoryPasteboard under a type, or handed straight to ClassicStyledTextPasteboard::unarchive,
 * and the decoded text and its attribute runs are compared with the expected ones. A reader that
 * finds no usable text gives an empty optional, so the failure cases test for absence and not for
 * an exception. Archives come from a fixture file or are assembled in the test, where objects
 * refer to each other by their position in one array.
 */
#include "TNZelvoExtensions/ClassicStyledTextPasteboard.h"
#include "TNZelvoExtensions/PasteboardText.h"
#include "TNZelvoExtensions/PasteboardTypes.h"

#include <Platform/Pasteboard.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <TestSupport/Files.h>

using Platform::AttributedText;
using Platform::Data;
using Platform::MemoryPasteboard;
using Platform::Pasteboard;
using namespace TNZelvoExtensions;

namespace {

// The length comes from the view, so zero bytes inside a std::string are kept. A plain literal
// would end at its first zero, so inputs with zeros are passed as a sized std::string or with the
// s suffix.
Data bytes(std::string_view text)
{
    return Data(text.begin(), text.end());
}

Data fixture(const std::string& name)
{
    return Platform::dataFromString(TestSupport::readFile(std::string(ZELVO_SOURCE_DIR) + "/TNZelvoExtensions/tests/fixtures/" + name));
}

}

TEST(PasteboardText, DecodesHTMLWithFallbacks)
{
    using namespace std::string_literals;
    // The first row is 12 bytes long, an even length, and still comes out as UTF-8. In the second,
    // FF FE marks little-endian UTF-16 and the other six bytes are three units, 003C 0062 003E,
    // hence "<b>".
    const std::pair<std::string, std::optional<std::string>> rows[] = {
        // Valid UTF-8 wins even where code page 1252 would decode it too.
        { "<b>caf\xC3\xA9</b>", "<b>café</b>" },
        { "\xFF\xFE<\0b\0>\0"s, "<b>" },
        // Neither UTF-8 nor UTF-16 (an odd length): code page 1252.
        { "<b>caf\xE9</b>", "<b>café</b>" },
        // Code page 1252 reads every byte: its unassigned ones as C1 controls.
        { "\x81", "\u0081" },
    };
    for (const auto& [data, expected] : rows) {
        MemoryPasteboard pasteboard;
        pasteboard.setData(bytes(data), Pasteboard::html);
        EXPECT_EQ(htmlString(pasteboard), expected) << data;
    }
}

TEST(PasteboardText, PrefersNonEmptyRTFDOverRTF)
{
    MemoryPasteboard pasteboard;
    // Well-formed RTFD whose RTF holds no text does not block the plain RTF entry: the result is
    // "x". Here the RTF starts after 7 bytes and in the next RTFD after 5, so its start cannot be
    // a fixed offset.
    pasteboard.setData(bytes(std::string("rtfd\0\0\0", 7) + "{\\rtf1 }"), Pasteboard::rtfd);
    pasteboard.setData(bytes("{\\rtf1 x}"), Pasteboard::rtf);
    EXPECT_EQ(attributedStringFromRTF(pasteboard)->utf8(), "x");
    pasteboard.setData(bytes(std::string("rtfd\0", 5) + "{\\rtf1 {\\b y}}"), Pasteboard::rtfd);
    EXPECT_EQ(attributedStringFromRTF(pasteboard)->utf8(), "y");
    // Data that is not RTF at all is passed over just like the empty RTFD above. The RTF entry
    // then answers with a single paragraph break, which counts as text although nothing visible is
    // in it.
    pasteboard.setData(bytes("not rtf"), Pasteboard::rtfd);
    pasteboard.setData(bytes("{\\rtf1 \\par}"), Pasteboard::rtf);
    EXPECT_EQ(attributedStringFromRTF(pasteboard)->utf8(), "\n");
    // The unreadable RTFD is still on the pasteboard, and text inside an info group is document
    // metadata, not content. With neither entry giving text, the result is absent and not an empty
    // string.
    pasteboard.setData(bytes("{\\rtf1 {\\info x}}"), Pasteboard::rtf);
    EXPECT_FALSE(attributedStringFromRTF(pasteboard));
}

TEST(PasteboardText, PlainTextAloneGivesNothing)
{
    MemoryPasteboard pasteboard;
    // None of the three readers falls back to the plain string type, so a caller that wants plain
    // text has to ask for it separately.
    pasteboard.setData(bytes("plain"), Pasteboard::string);
    EXPECT_FALSE(htmlString(pasteboard));
    EXPECT_FALSE(attributedStringFromRTF(pasteboard));
    EXPECT_FALSE(attributedStringFromClassicStyledText(pasteboard));
}

TEST(ClassicStyledTextPasteboard, ReadsTheArchivedSelection)
{
    MemoryPasteboard pasteboard;
    pasteboard.setData(fixture("styled-text.archive"), PasteboardType::tnStyledText);
    // The constant's value differs from this spelled-out name, so code that looks the type up must
    // go through PasteboardType::tnStyledText.
    EXPECT_FALSE(pasteboard.hasType("kTNStyledTextPasteboardType"));
    std::optional<AttributedText> text = attributedStringFromClassicStyledText(pasteboard);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->utf8(), "Hello bold link\nnext page");

    std::vector<std::pair<std::string, AttributedText::Attributes>> runs;
    // The runs come in text order, so joining their substrings gives back the whole text: 6 + 9 +
    // 1 + 9 = 25 units.
    text->enumerateAttributes({ 0, text->length() }, [&](const AttributedText::Attributes& attributes, AttributedText::Range range) {
        runs.emplace_back(text->attributedSubstring(range).utf8(), attributes);
    });
    // Stops the test on a wrong count, since the checks below index up to runs[3].
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].first, "Hello ");
    EXPECT_EQ(runs[0].second.font, (AttributedText::Font { "Helvetica", 12, 0 }));
    EXPECT_EQ(runs[1].first, "bold link");
    EXPECT_EQ(runs[1].second.font->symbolicTraits, AttributedText::boldTrait | AttributedText::italicTrait);
    EXPECT_EQ(runs[1].second.underlineStyle, 1);
    EXPECT_EQ(runs[1].second.link, AttributedText::Link(*Platform::URL::parse("https://example.org/docs")));
    EXPECT_EQ(runs[2].first, "\n");
    // A link is either a URL, as in the second run, or an object with named values, as here.
    // std::get throws if the other kind is held, which fails the test.
    const auto& link = std::get<AttributedText::LinkObject>(*runs[3].second.link);
    // The whole map is compared, so an additional or missing entry fails too. The asset is an
    // integer 0 while opensNewWindow is a boolean false.
    EXPECT_EQ(link.values, (std::map<std::string, AttributedText::Value, std::less<>> {
        { "anchor", std::string("top") }, { "asset", std::int64_t(0) }, { "href", std::string("PAGE-1") }, { "internal", true },
        { "opensNewWindow", false } }));
}

TEST(ClassicStyledTextPasteboard, RefusesOtherData)
{
    const char* header = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>$archiver</key><string>NSKeyedArchiver</string><key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
<key>$objects</key><array><string>$null</string>)";
    // Position 0 of the object array is taken by $null in the header, so the first object passed
    // in gets position 1, the one $top names as root.
    auto archive = [&](const std::string& objects) { return bytes(header + objects + "</array></dict></plist>"); };
    const char* dictionaryClass = R"(<dict><key>$classname</key><string>NSDictionary</string></dict>)";
    const char* attributedClass = R"(<dict><key>$classname</key><string>NSAttributedString</string><key>$classes</key><array><string>NSAttributedString</string></array></dict>)";
    // Yields objects 1 to 3: the root dictionary, its class and its one key. The value is
    // referenced as object 4, so whatever is appended next becomes the value under that key.
    auto root = [&](const std::string& key) {
        return R"(<dict><key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict><key>NS.keys</key><array><dict><key>CF$UID</key><integer>3</integer></dict></array><key>NS.objects</key><array><dict><key>CF$UID</key><integer>4</integer></dict></array></dict>)"
            + std::string(dictionaryClass) + "<string>" + key + "</string>";
    };
    // Yields objects 4 to 6: the attributed string, its class and its text. The numbers are fixed,
    // so this piece fits only directly after root().
    auto selection = [&](const std::string& text) {
        return R"(<dict><key>$class</key><dict><key>CF$UID</key><integer>5</integer></dict><key>NSString</key><dict><key>CF$UID</key><integer>6</integer></dict></dict>)"
            + std::string(attributedClass) + "<string>" + text + "</string>";
    };
    // Proves the skeleton itself is readable, so each absence below is owed to the one part that
    // was changed. It also shows that a class entry without $classes, as in dictionaryClass, is
    // enough for the root.
    EXPECT_EQ(ClassicStyledTextPasteboard::unarchive(archive(root("selection") + selection("x")))->utf8(), "x");
    const std::pair<const char*, Data> rows[] = {
        { "not an archive", bytes("styled text") },
        { "no selection", archive(root("other") + selection("x")) },
        { "an empty selection", archive(root("selection") + selection("")) },
        { "a root that is no dictionary", archive("<string>root</string>") },
        { "a selection that is no attributed text", archive(root("selection") + "<string>x</string>") },
    };
    for (const auto& [description, data] : rows)
        EXPECT_FALSE(ClassicStyledTextPasteboard::unarchive(data)) << description;
}

TEST(ClassicStyledTextPasteboard, SurvivesDamagedArchives)
{
    // Every byte of the fixture changed in a few ways: a text or nothing each time, never a fault.
    const Data original = fixture("styled-text.archive");
    // With an empty fixture the loop would run zero times and the test would pass without checking
    // anything.
    ASSERT_FALSE(original.empty());
    for (std::size_t i = 0; i < original.size(); ++i) {
        // The last value flips the lowest bit, for example 0x41 to 0x40. The XOR yields an int,
        // which gives the list one element type and is why the value is cast back below.
        for (int replacement : { 0x00, 0x7F, 0xFF, original[i] ^ 0x01 }) {
            // A fresh copy per change keeps the damage to one byte at a time. Four full copies per
            // byte make the cost grow with the square of the fixture's size, so the fixture should
            // stay small.
            Data damaged = original;
            damaged[i] = static_cast<std::uint8_t>(replacement);
            EXPECT_NO_THROW(ClassicStyledTextPasteboard::unarchive(damaged)) << "byte " << i;
        }
    }
}

// In the archive below, root object 1 maps the key at 3 to the attributed string at 4. That one
// points to its text at 6, its attribute list at 7 and its run data at 8. The list holds objects
// 10 and 12, which share the key at 11 and carry the underline values 1 and 9.
TEST(ClassicStyledTextPasteboard, CutsRunsAtTheEndOfTheText)
{
    // Runs of "abcd": one unit underlined, one with an attribute index outside the list, then one claiming
    // 2^40 units with a double underline.
    const char* archive = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>$archiver</key><string>NSKeyedArchiver</string>
<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
<key>$objects</key><array>
  <string>$null</string>
  <dict><key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict>
    <key>NS.keys</key><array><dict><key>CF$UID</key><integer>3</integer></dict></array>
    <key>NS.objects</key><array><dict><key>CF$UID</key><integer>4</integer></dict></array></dict>
  <dict><key>$classname</key><string>NSDictionary</string><key>$classes</key><array><string>NSDictionary</string></array></dict>
  <string>selection</string>
  <dict><key>$class</key><dict><key>CF$UID</key><integer>5</integer></dict>
    <key>NSString</key><dict><key>CF$UID</key><integer>6</integer></dict>
    <key>NSAttributes</key><dict><key>CF$UID</key><integer>7</integer></dict>
    <key>NSAttributeInfo</key><dict><key>CF$UID</key><integer>8</integer></dict></dict>
  <dict><key>$classname</key><string>NSAttributedString</string><key>$classes</key><array><string>NSAttributedString</string></array></dict>
  <string>abcd</string>
  <dict><key>$class</key><dict><key>CF$UID</key><integer>9</integer></dict>
    <key>NS.objects</key><array><dict><key>CF$UID</key><integer>10</integer></dict><dict><key>CF$UID</key><integer>12</integer></dict></array></dict>
  <data>AQABBYCAgICAIAE=</data>
  <dict><key>$classname</key><string>NSArray</string><key>$classes</key><array><string>NSArray</string></array></dict>
  <dict><key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict>
    <key>NS.keys</key><array><dict><key>CF$UID</key><integer>11</integer></dict></array>
    <key>NS.objects</key><array><integer>1</integer></array></dict>
  <string>NSUnderline</string>
  <dict><key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict>
    <key>NS.keys</key><array><dict><key>CF$UID</key><integer>11</integer></dict></array>
    <key>NS.objects</key><array><integer>9</integer></array></dict>
</array></dict></plist>)";
    std::optional<AttributedText> text = ClassicStyledTextPasteboard::unarchive(bytes(archive));
    ASSERT_TRUE(text);
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> runs;
    text->enumerateAttributes({ 0, text->length() }, [&](const AttributedText::Attributes& attributes, AttributedText::Range range) {
        runs.emplace_back(text->attributedSubstring(range).utf8(), attributes.underlineStyle);
    });
    // An index outside the list leaves its run without attributes but still uses up its unit, so
    // "b" stays plain. The oversized run is cut to what remains, 4 - 1 - 1 = 2 units, and keeps
    // its own value 9.
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, std::optional<std::int64_t>>> { { "a", 1 }, { "b", std::nullopt }, { "cd", 9 } }));
}
