/*
 * Checks how styled text turns into JSON and back: one string plus a list of runs, where a run has
 * a start, a length and the attributes found there. The tests build text in memory, pass it
 * through write() and compare the JSON as exact text, or hand JSON to read() and inspect the
 * resulting runs. Fonts are resolved through a small table, so results don't depend on the
 * machine's fonts. The last test sends a document through an external python3, to show that
 * another JSON library reads and rewrites it.
 */
#include "TNProjectConverter/stacks/JSONAttributedString.h"

#include "TNProjectConverter/stacks/StyledText.h"

#include "Platform/JSONCoding.h"
#include "Platform/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

using Platform::AttributedText;
using TNProjectConverter::JSONAttributedString;
using TNProjectConverter::TNTextAttachment;

namespace {

std::string write(const AttributedText& text)
{
    return Platform::JSONEncoder().encodeToString(JSONAttributedString(text));
}

// A fixed table in place of the installed faces.
std::optional<AttributedText::Font> fixedFonts(const std::string& name, double size)
{
    // The traits come from this table, as the JSON carries just a name and a size. A name outside
    // it gives no font, which the reading test uses with "Nowhere".
    static const std::map<std::string, std::uint32_t> faces { { "Helvetica", 0 }, { "Helvetica-Bold", AttributedText::boldTrait } };
    auto face = faces.find(name);
    if (face == faces.end())
        return std::nullopt;
    return AttributedText::Font { name, size, face->second };
}

JSONAttributedString read(std::string_view json)
{
    return JSONAttributedString::decode(Platform::Decoder(Platform::parseJSON(json)), fixedFonts);
}

// Wraps the attachment the way an attribute stores it, as a keyed object in a generic value. The
// pointer is taken by value, so a caller that passes its own copy still holds the attachment
// afterwards.
Platform::AnyValue attachmentValue(std::shared_ptr<TNTextAttachment> attachment)
{
    return Platform::AnyValue(Platform::AnyValue::Object::make(std::shared_ptr<Platform::KeyedCodable>(std::move(attachment))));
}

// Python's json reads `json`, prints the key order of every run, then writes the document again its own way
// (indented, non-ASCII escaped).
std::pair<std::string, std::string> throughPython(const std::string& json)
{
    // mkstemp overwrites the six X's with the chosen name, so this must be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/json-attributed-XXXXXX";
    int descriptor = mkstemp(path);
    (void)!::write(descriptor, json.data(), json.size());
    close(descriptor);
    // The shell needs double quotes around the script, so the Python inside uses single quotes.
    // Indented output spans several lines; replacing chr(10) with a space leaves two printed
    // lines, the keys and the document. Line breaks inside JSON strings are escaped, so they
    // aren't touched.
    std::string command = std::string("/usr/bin/python3 -c \"import json,sys; d=json.load(open(sys.argv[1],encoding='utf-8')); "
                                      "print(';'.join(','.join(r) for r in d['runs'])); print(json.dumps(d, indent=2).replace(chr(10), ' '))\" ")
        + path;
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (std::size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    pclose(pipe);
    unlink(path);
    // The first newline parts the key list from the document. If there is none, the empty pair
    // makes the caller's checks fail.
    auto split = output.find('\n');
    if (split == std::string::npos)
        return {};
    return { output.substr(0, split), output.substr(split + 1) };
}

}

TEST(JSONAttributedString, WritesRunsInKeyOrder)
{
    AttributedText::Attributes bold;
    bold.font = AttributedText::Font { "Helvetica-Bold", 12, AttributedText::boldTrait };
    // Components are scaled by 255 and cut, not rounded: 0.5 gives 127.5, written as 127.
    bold.foregroundColor = Platform::ArchivedColor::rgb(1, 0, 0.5);
    AttributedText text("a", bold);
    // Text appended without attributes doesn't take over the bold ones: it becomes a run of its
    // own, start 1 and length 1, with an empty style.
    text.append("b");
    EXPECT_EQ(write(text), R"({"string":"ab","runs":[{"range":[0,1],"font":{"name":"Helvetica-Bold","size":12.0},)"
                           R"("color":{"red":255,"green":0,"blue":127},"style":{}},{"range":[1,1],"style":{}}]})");

    AttributedText::Attributes styled;
    styled.underlineStyle = 1;
    // A strikethrough style of 2 leaves no key in the expected JSON, while an underline style of 1
    // becomes true.
    styled.strikethroughStyle = 2;
    styled.alignment = AttributedText::Alignment::natural;
    // The link's "internal" entry is written as "isInternal", and the absent subpage and anchor
    // appear as null instead of being left out.
    styled.link = AttributedText::LinkObject { { { "name", std::string("Home") }, { "internal", true }, { "asset", std::int64_t { 3 } } } };
    EXPECT_EQ(write(AttributedText("x", styled)), R"({"string":"x","runs":[{"range":[0,1],)"
                                                  R"("link":{"name":"Home","subpageID":null,"anchor":null,"asset":3,"isInternal":true},)"
                                                  R"("style":{"underline":true,"align":"natural"}}]})");

    // A URL link and a colour without an RGB form.
    AttributedText::Attributes other;
    other.link = Platform::URL::fileURL("/tmp/page.html");
    // The two fall back differently: the URL link is dropped from the run, while the colour is
    // still written, as black.
    other.foregroundColor = Platform::ArchivedColor { Platform::ArchivedColor::Space::catalog, {}, "System", "unknown", {} };
    EXPECT_EQ(write(AttributedText("x", other)), R"({"string":"x","runs":[{"range":[0,1],"color":{"red":0,"green":0,"blue":0},"style":{}}]})");

    EXPECT_EQ(Platform::JSONEncoder().encodeToString(JSONAttributedString()), "{}");
}

TEST(JSONAttributedString, WritesAttachmentsOnlyWithAResource)
{
    auto bare = std::make_shared<TNTextAttachment>();
    AttributedText::Attributes attributes;
    // An attachment without a resource identifier is dropped, but its placeholder character U+FFFC
    // stays in the string. That character takes three bytes in UTF-8 and counts as 1 in the range.
    attributes.attachment = attachmentValue(bare);
    EXPECT_EQ(write(AttributedText("\xEF\xBF\xBC", attributes)), R"({"string":"￼","runs":[{"range":[0,1],"style":{}}]})");

    auto picture = std::make_shared<TNTextAttachment>();
    picture->resourceIdentifier = "RES-1";
    picture->media.width = 20;
    picture->media.altTag = "Alt";
    // Once there is an identifier, unset media fields are written too, as zero, false, black or,
    // for the filename, null. These differ from the defaults used in reading, where a missing
    // width becomes 150.
    attributes.attachment = attachmentValue(picture);
    EXPECT_EQ(write(AttributedText("\xEF\xBF\xBC", attributes)),
        R"({"string":"￼","runs":[{"range":[0,1],"attachment":{"resourceIdentifier":"RES-1","width":20.0,"height":0.0,)"
        R"("originalWidth":0.0,"originalHeight":0.0,"lockRatios":false,"flipHorizontally":false,"flipVertically":false,)"
        R"("scale":0.0,"rotation":0.0,"clip":false,"altTag":"Alt","filename":null,"fillColor":{"red":0,"green":0,"blue":0},)"
        R"("fillColorEnabled":false,"enableShadow":false,"shadowOffset":0.0,"shadowBlur":0.0,"shadowColor":{"red":0,"green":0,"blue":0},)"
        R"("enableBorder":false,"borderSize":0.0,"borderBlur":0.0,"borderColor":{"red":0,"green":0,"blue":0}},"style":{}}]})");
}

TEST(JSONAttributedString, ReadsRunsWithTheirDefaults)
{
    // Run 0 has an unknown alignment and a colour with one component, run 1 an unknown font and an
    // empty colour, run 2 no style at all. The fourth character, d, belongs to no run.
    auto text = read(R"({"string":"abcd","runs":[
        {"range":[0,1],"font":{"name":"Helvetica-Bold","size":14},"color":{"red":255},"style":{"underline":true,"align":"middle"}},
        {"range":[1,1],"font":{"name":"Nowhere","size":14},"color":{},"link":{"name":"Page"},"style":{"align":"center","strikethrough":true}},
        {"range":[2,1],"attachment":{"resourceIdentifier":"R"}}]})");
    ASSERT_TRUE(text.value);
    std::vector<AttributedText::Attributes> runs;
    text.value->enumerateAttributes({ 0, 4 }, [&](const AttributedText::Attributes& a, AttributedText::Range) { runs.push_back(a); });
    ASSERT_EQ(runs.size(), 4u);

    EXPECT_EQ(runs[0].font, (AttributedText::Font { "Helvetica-Bold", 14, AttributedText::boldTrait }));
    EXPECT_EQ(runs[0].foregroundColor, Platform::ArchivedColor::rgb(1, 0, 0));
    EXPECT_EQ(runs[0].underlineStyle, 1);
    EXPECT_EQ(runs[0].alignment, AttributedText::Alignment::left);

    EXPECT_FALSE(runs[1].font);
    // A colour object with no components gives no colour, whereas red alone in run 0 gave a full
    // colour with green and blue at 0.
    EXPECT_FALSE(runs[1].foregroundColor);
    EXPECT_EQ(runs[1].strikethroughStyle, 1);
    EXPECT_EQ(runs[1].alignment, AttributedText::Alignment::center);
    ASSERT_TRUE(runs[1].link);
    const auto& link = std::get<AttributedText::LinkObject>(*runs[1].link);
    EXPECT_EQ(*link.value("internal"), AttributedText::Value(false)) << "a read link is internal only when it says so";
    EXPECT_EQ(*link.value("asset"), AttributedText::Value(std::int64_t { 0 }));
    EXPECT_FALSE(link.value("href"));

    ASSERT_TRUE(runs[2].attachment);
    auto attachment = Platform::instanceOf<TNTextAttachment>(*runs[2].attachment);
    ASSERT_TRUE(attachment);
    const auto& m = attachment->media;
    EXPECT_EQ(attachment->resourceIdentifier, "R");
    EXPECT_TRUE(attachment->attachmentCell);
    EXPECT_EQ(attachment->attributes, Platform::AnyValue::Dictionary {});
    EXPECT_EQ(std::tie(*m.width, *m.height, *m.originalWidth, *m.originalHeight, *m.scale, *m.rotation), std::make_tuple(150.0, 150.0, 150.0, 150.0, 1.0, 0.0));
    EXPECT_EQ(std::tie(*m.shadowOffset, *m.shadowBlur, *m.borderSize, *m.borderBlur), std::make_tuple(5.0, 5.0, 2.0, 0.0));
    EXPECT_TRUE(*m.lockRatios && *m.clip);
    EXPECT_FALSE(*m.flipHorizontally || *m.flipVertically || *m.fillColorEnabled || *m.enableShadow || *m.enableBorder);
    EXPECT_EQ(m.altTag, "");
    EXPECT_EQ(m.fillColor, (Platform::Color { 1, 1, 1, 1 }));
    EXPECT_EQ(m.shadowColor, (Platform::Color { 2.0 / 3, 2.0 / 3, 2.0 / 3, 1 }));
    EXPECT_EQ(m.borderColor, (Platform::Color { 0, 0, 0, 1 }));

    EXPECT_EQ(runs[3], AttributedText::Attributes {});
}

TEST(JSONAttributedString, ClipsRunsToTheTextAndReportsBadRuns)
{
    // The first run would end at 1 + 99 = 100 and is cut to the text's end at 3, which leaves
    // start 1 and length 2. The second starts past the end and has no effect.
    auto clipped = read(R"({"string":"abc","runs":[{"range":[1,99],"style":{"underline":true}},{"range":[7,1],"style":{"strikethrough":true}}]})");
    ASSERT_TRUE(clipped.value);
    std::vector<std::pair<AttributedText::Range, bool>> runs;
    clipped.value->enumerateAttributes({ 0, 3 }, [&](const AttributedText::Attributes& a, AttributedText::Range r) {
        EXPECT_FALSE(a.strikethroughStyle);
        runs.emplace_back(r, a.underlineStyle.has_value());
    });
    EXPECT_EQ(runs, (std::vector<std::pair<AttributedText::Range, bool>> { { { 0, 1 }, false }, { { 1, 2 }, true } }));

    // Overlapping runs: the later one wins where they meet.
    auto overlapping = read(R"({"string":"abcd","runs":[{"range":[0,3],"style":{"underline":true}},{"range":[2,2],"style":{"strikethrough":true}}]})");
    ASSERT_TRUE(overlapping.value);
    std::vector<AttributedText::Range> ranges;
    overlapping.value->enumerateAttributes({ 0, 4 }, [&](const AttributedText::Attributes&, AttributedText::Range r) { ranges.push_back(r); });
    // The runs meet at character 2. The later one replaces the attributes there; had they been
    // merged, character 2 would carry both styles and form a third range.
    EXPECT_EQ(ranges, (std::vector<AttributedText::Range> { { 0, 2 }, { 2, 2 } }));

    // A missing string, or one of another type, gives an empty result without an error. With a
    // string present, the malformed runs below throw instead, and so does a missing list of runs.
    EXPECT_FALSE(read(R"({"runs":[]})").value);
    EXPECT_FALSE(read(R"({"string":5})").value);
    for (const char* bad : {
             R"({"string":"a"})",
             R"({"string":"a","runs":[{"style":{}}]})",
             R"({"string":"a","runs":[{"range":[0]}]})",
             R"({"string":"a","runs":[{"range":[-1,1]}]})",
             R"({"string":"a","runs":[{"range":[0,1],"font":{"size":12}}]})",
             R"({"string":"a","runs":[{"range":[0,1],"link":"home"}]})",
             R"({"string":"a","runs":[{"range":[0,1],"style":{"underline":1}}]})",
         })
        EXPECT_THROW(read(bad), Platform::DecodingError) << bad;
}

TEST(JSONAttributedString, ReadsBackWhatItWrites)
{
    AttributedText::Attributes first;
    first.font = AttributedText::Font { "Helvetica", 12, 0 };
    // Components of 0 and 1 survive the trip exactly. 0.5 would come back as 127 / 255, and the
    // texts would differ.
    first.foregroundColor = Platform::ArchivedColor::rgb(0, 1, 0);
    first.underlineStyle = 1;
    first.alignment = AttributedText::Alignment::justified;
    // The accented letter and the emoji differ in length between bytes, UTF-16 units and code
    // points, so "end" starts at the right place only if writer and reader count alike.
    AttributedText text("Hé 😀 ", first);
    text.append("end");
    std::string json = write(text);
    auto back = read(json);
    ASSERT_TRUE(back.value);
    EXPECT_EQ(*back.value, text);
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(back), json);
}

TEST(JSONAttributedString, AgreesWithPythonsJSON)
{
    AttributedText::Attributes linked;
    linked.font = AttributedText::Font { "Helvetica", 12, 0 };
    linked.foregroundColor = Platform::ArchivedColor::rgb(0, 0, 1);
    linked.link = AttributedText::LinkObject { { { "name", std::string("Ünïcode/page") }, { "internal", false }, { "asset", std::int64_t { 7 } } } };
    auto picture = std::make_shared<TNTextAttachment>();
    picture->resourceIdentifier = "R";
    AttributedText::Attributes pictured;
    pictured.attachment = attachmentValue(picture);
    AttributedText text("“quoted” ", linked);
    text.append("\xEF\xBF\xBC", pictured);
    std::string json = write(text);

    auto [keys, rewritten] = throughPython(json);
    // Python keeps an object's keys in the order it read them, so this is the order in the written
    // document.
    EXPECT_EQ(keys, "range,font,color,link,style;range,attachment,style");
    ASSERT_FALSE(rewritten.empty());
    auto back = read(rewritten);
    ASSERT_TRUE(back.value);
    // Read from Python's writing as from ours (reading fills an absent alt text and filename with "").
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(back), Platform::JSONEncoder().encodeToString(read(json)));
}
