/*
 * Checks the path of styled text from a keyed archive to a rich text document. Pages and link
 * records are first decoded from fixture archives, where the class name TNLink can be mapped to
 * different types by different unarchivers. The decoded text is then read run by run, and the
 * converter turns each run into a leaf of one paragraph. The last tests compare that document, its
 * compact JSON and its hash with the form a context stores, and pass it to the HTML renderer.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/stacks/AttributedStringConverter.h"
#include "TNProjectConverter/stacks/StyledText.h"

#include "Platform/JSONCoding.h"
#include "Platform/KeyedUnarchiver.h"

#include "TNSlate/SlateHTML.h"
#include "TNZelvoIL/ContextValue.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

using namespace TNProjectConverter;
using Platform::AttributedText;
using LinkType = TNZelvoExtensions::TNLinkInfo::LinkType;

namespace {

// Decodes the array under "root" with T standing in for the archived class name TNLink. The
// mapping is made on this one unarchiver, so the same kind of record can be read as TNLink in one
// call and as ZelvoTNLink in another.
template <typename T>
std::vector<std::shared_ptr<T>> linksOf(const std::string& caseName)
{
    Platform::KeyedUnarchiver unarchiver(LegacyFixtures::archive(caseName));
    unarchiver.setRequiresSecureCoding(false);
    unarchiver.setClass<T>("TNLink");
    auto root = unarchiver.decodeTopLevelObject("root");
    std::vector<std::shared_ptr<T>> links;
    for (const auto& element : *root->as<Platform::AnyValue::Array>())
        links.push_back(Platform::instanceOf<T>(element));
    return links;
}

// The runs of a text as (text, attributes).
std::vector<std::pair<std::string, AttributedText::Attributes>> runsOf(const AttributedText& text)
{
    // Walks the whole text once and copies each run's words and attributes, so tests can pick runs
    // by index. The words come out as UTF-8, whatever units the ranges count in.
    std::vector<std::pair<std::string, AttributedText::Attributes>> runs;
    text.enumerateAttributes({ 0, text.length() }, [&](const auto& attributes, auto range) { runs.emplace_back(text.attributedSubstring(range).utf8(), attributes); });
    return runs;
}

// What Python's hashlib makes of the same bytes.
std::string pythonSHA256(const std::string& text)
{
    // Has to be a writable array, since mkstemp puts the chosen name in place of the X characters.
    char path[] = "/tmp/legacy-hash-XXXXXX";
    int descriptor = mkstemp(path);
    (void)!write(descriptor, text.data(), text.size());
    // The data was passed to write directly, with no stdio buffer in between, so Python can read
    // it from the file as soon as the command starts.
    close(descriptor);
    // The shell sees just the path; the text itself travels in the file, so quotes and newlines in
    // it need no escaping.
    std::string command = std::string("/usr/bin/python3 -c \"import hashlib,sys; print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())\" ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[128] = {};
    // A hex SHA-256 digest is 64 characters plus the newline from print, which fits the buffer. If
    // no line can be read the result is an empty string, which matches no real hash.
    std::string digest = fgets(buffer, sizeof buffer, pipe) ? std::string(buffer) : std::string();
    pclose(pipe);
    unlink(path);
    if (!digest.empty() && digest.back() == '\n')
        digest.pop_back();
    return digest;
}

}

// Reads a full page, then sparser ones, then input that can't be read as a page, to separate
// missing parts, which are tolerated, from a wrong root, which throws.
TEST(StyledTextPage, Unarchiving)
{
    auto page = ZelvoTNStyledPlugin::unarchive(LegacyFixtures::archive("st_page"));
    EXPECT_TRUE(page->makeAllFontsWebSafe);
    auto runs = runsOf(page->attributedText);
    // Stops the test if the count is off, because runs are read by fixed index below: 4 is the
    // page link and 5 the attachment.
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(runs[0].first, "Plain ");
    // The styled link record stands as the run's link object with its values.
    const auto* object = std::get_if<AttributedText::LinkObject>(&*runs[4].second.link);
    ASSERT_TRUE(object);
    EXPECT_EQ(*object->value("name"), AttributedText::Value(std::string("About")));
    EXPECT_EQ(*object->value("href"), AttributedText::Value(std::string("about.html")));
    // The empty target is kept as an empty string, so a value that is present but empty can be
    // told from one that is absent.
    EXPECT_EQ(*object->value("target"), AttributedText::Value(std::string("")));
    EXPECT_EQ(*object->value("internal"), AttributedText::Value(true));
    // The attachment keeps its attributes, file and resource.
    ASSERT_TRUE(runs[5].second.attachment);
    auto attachment = Platform::instanceOf<TNTextAttachment>(*runs[5].second.attachment);
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->resourceIdentifier, "RES-9");
    ASSERT_TRUE(attachment->attributes);
    EXPECT_TRUE(attachment->attributes->contains("width"));
    ASSERT_TRUE(attachment->wrapper);
    EXPECT_TRUE(attachment->wrapper->isKindOf("NSFileWrapper"));

    // An attachment without file or resource still decodes to a TNTextAttachment; just the two
    // members are unset.
    auto bare = ZelvoTNStyledPlugin::unarchive(LegacyFixtures::archive("st_attachment_bare"));
    auto bareAttachment = Platform::instanceOf<TNTextAttachment>(*runsOf(bare->attributedText)[0].second.attachment);
    ASSERT_TRUE(bareAttachment);
    EXPECT_FALSE(bareAttachment->wrapper);
    EXPECT_FALSE(bareAttachment->resourceIdentifier);

    // A page without text gives an empty text and a false font flag, not an error.
    auto empty = ZelvoTNStyledPlugin::unarchive(LegacyFixtures::archive("st_no_text"));
    EXPECT_EQ(empty->attributedText.length(), 0u);
    EXPECT_FALSE(empty->makeAllFontsWebSafe);

    // An object of an unmapped class is absent where it appears; the page still reads.
    EXPECT_EQ(ZelvoTNStyledPlugin::unarchive(LegacyFixtures::archive("st_unknown_class"))->attributedText.utf8(), "x");

    // Two kinds of failure: three stray bytes raise the platform's DecodingError, while the two
    // ka_ archives raise StyledDecodeError.
    EXPECT_THROW(ZelvoTNStyledPlugin::unarchive(Platform::Data { 1, 2, 3 }), Platform::DecodingError);
    EXPECT_THROW(ZelvoTNStyledPlugin::unarchive(LegacyFixtures::archive("ka_plain_string")), StyledDecodeError);
    EXPECT_THROW(ZelvoTNStyledPlugin::unarchive(LegacyFixtures::archive("ka_tree")), StyledDecodeError);
}

// Even threads decode pages, where a TNLink record has to become a LinkObject; odd threads map the
// same class name to ZelvoTNLink. If the class tables were shared between unarchivers, one mapping
// could show up in the other's results. Eight threads with 20 rounds each give 80 decodes of
// either kind.
TEST(StyledTextPage, PagesUnarchiveOnManyThreadsBesideOtherClassTables)
{
    auto page = LegacyFixtures::archive("st_page");
    auto links = LegacyFixtures::archive("st_zelvo_links");
    // Threads add to one atomic counter, and the expectation is checked once on the main thread
    // after all of them have been joined.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        // The thread number is captured by value because the loop goes on changing it; everything
        // else is taken by reference and outlives the threads, which are joined before the test
        // ends.
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 20; ++round) {
                if (thread % 2 == 0) {
                    auto plugin = ZelvoTNStyledPlugin::unarchive(page);
                    if (!std::get_if<AttributedText::LinkObject>(&*runsOf(plugin->attributedText)[4].second.link))
                        ++failures;
                } else {
                    Platform::KeyedUnarchiver unarchiver(links);
                    unarchiver.setRequiresSecureCoding(false);
                    unarchiver.setClass<ZelvoTNLink>("TNLink");
                    auto root = unarchiver.decodeTopLevelObject("root");
                    if (!Platform::instanceOf<ZelvoTNLink>(root->as<Platform::AnyValue::Array>()->front()))
                        ++failures;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

// Reads link records through both types. TNLink keeps the fields as they were archived, while
// ZelvoTNLink sorts them into a link type, a new-window flag and a map of remaining attributes.
TEST(StyledTextPage, LinkRecords)
{
    auto links = linksOf<TNLink>("st_tn_links");
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0]->name, "n");
    EXPECT_TRUE(links[0]->internal);
    EXPECT_EQ(links[0]->asset, 0);
    // href and target come back as empty strings here, whereas attributes is unset, so the two
    // cases need different tests.
    EXPECT_EQ(links[0]->href, "");
    EXPECT_EQ(links[0]->target, "");
    EXPECT_FALSE(links[0]->attributes);
    EXPECT_FALSE(links[1]->internal);
    EXPECT_EQ(links[1]->asset, 3);
    EXPECT_EQ(links[1]->href, "https://x.example");
    EXPECT_EQ(links[1]->target, "");
    EXPECT_EQ(links[1]->title, "T");
    EXPECT_FALSE(links[1]->rel);
    EXPECT_EQ(links[2]->target, "_blank");
    EXPECT_EQ(links[2]->rel, "r");
    EXPECT_EQ(links[2]->anchor, "top");

    auto stacks = linksOf<ZelvoTNLink>("st_zelvo_links");
    ASSERT_EQ(stacks.size(), 5u);
    // A web address becomes a URL link. The new-window flag is held on its own: the attribute map
    // contains nothing but the class.
    EXPECT_EQ(stacks[0]->info.linkType, LinkType::url(*Platform::URL::parse("https://example.com/p")));
    EXPECT_TRUE(stacks[0]->info.opensNewWindow);
    EXPECT_EQ(stacks[0]->info.attributes, (std::map<std::string, std::string> { { "class", "c" } }));
    EXPECT_EQ(stacks[1]->info.linkType, LinkType::resource("R1"));
    // Empty rel and title values stay in the map and are not dropped.
    EXPECT_EQ(stacks[1]->info.attributes, (std::map<std::string, std::string> { { "rel", "" }, { "title", "" } }));
    EXPECT_FALSE(stacks[1]->info.opensNewWindow);
    EXPECT_EQ(stacks[2]->info.linkType, LinkType::noLink());
    // The anchor remains part of the page identifier, "page-7#top", and the second argument of the
    // page link stays empty.
    EXPECT_EQ(stacks[3]->info.linkType, LinkType::page("page-7#top", std::nullopt));
    EXPECT_EQ(stacks[3]->info.attributes.at("target"), "frame");
    // "attributes" of another kind: an empty dictionary, so no address.
    EXPECT_EQ(stacks[4]->info.linkType, LinkType::noLink());
    EXPECT_TRUE(stacks[4]->info.attributes.empty());
}

TEST(RichTextFromStyledText, LeavesAndDocuments)
{
    auto page = ZelvoTNStyledPlugin::unarchive(LegacyFixtures::archive("st_page"));
    auto document = TNAttributedStringConverter::richTextDocument(page->attributedText);
    // Seven runs give seven leaves in one paragraph. The URL link keeps its address, but the run
    // with the page link object comes out as bare text. The attachment run keeps its newline and
    // the U+FFFC placeholder character; that piece is an ordinary literal because a raw string
    // wouldn't turn the escapes into bytes.
    const std::string expected = R"([{"type":"paragraph","children":[{"text":"Plain "},)"
                                 R"({"text":"bold","bold":true,"italic":true,"color":"#ff0000"},)"
                                 R"({"text":" regular","bold":false,"italic":false},)"
                                 R"({"text":" link/a","type":"link","data":{"url":"https://example.com/a/b?x=1"},"link":{"url":"https://example.com/a/b?x=1","openInNewWindow":false,"attributes":{}}},)"
                                 R"({"text":" page"},)"
                                 "{\"text\":\"\\n\xEF\xBF\xBC\"},"
                                 R"({"text":" grey","color":"#7f7f7f"}]}])";
    EXPECT_EQ(document.dump(), expected);
    // The hash is of the text a context stores for the document (keys sorted), so a reader of the stored
    // value recomputes it; over the building order above it would match no stored text.
    std::string stored = Platform::JSONEncoder {}.encodeToString(TNZelvoIL::ContextValue::slateText(document, ""));
    // The document is stored as a string inside the encoded value, so this is the exact text a
    // reader of the context would hash.
    std::string value = nlohmann::json::parse(stored)["ST"]["value"];
    EXPECT_EQ(TNAttributedStringConverter::compactJSON(document), value);
    EXPECT_EQ(TNAttributedStringConverter::hash(document), pythonSHA256(value));
    // Shows that key order affects the hash: the same document written in building order gives a
    // different digest.
    EXPECT_NE(TNAttributedStringConverter::hash(document), pythonSHA256(expected));

    // Plain text goes through the overload for string views. Empty input still makes a paragraph
    // with one empty leaf, and newlines, even a trailing one, stay inside the leaf and don't start
    // new paragraphs.
    EXPECT_EQ(TNAttributedStringConverter::richTextDocument(std::string_view("")).dump(),
        R"([{"type":"paragraph","children":[{"text":""}]}])");
    EXPECT_EQ(TNAttributedStringConverter::richTextDocument(std::string_view("a\nb\n")).dump(),
        R"([{"type":"paragraph","children":[{"text":"a\nb\n"}]}])");

    // Runs that differ only in underline: two leaves alike but for their text.
    AttributedText text;
    // Underline has no place in the leaves, yet the runs are not merged: leaves follow the runs of
    // the source text, even if they end up with equal formatting.
    text.append("one", AttributedText::Attributes { .underlineStyle = 1 });
    text.append("two", AttributedText::Attributes { .underlineStyle = 2 });
    EXPECT_EQ(TNAttributedStringConverter::richTextDocument(text).dump(),
        R"([{"type":"paragraph","children":[{"text":"one"},{"text":"two"}]}])");

    // A colour without an RGB form.
    Platform::ArchivedColor catalog;
    // A colour that can't be expressed in RGB falls back to black here, unlike in the settings
    // context, where such a colour is skipped.
    catalog.space = Platform::ArchivedColor::Space::catalog;
    AttributedText coloured("c", AttributedText::Attributes { .foregroundColor = catalog });
    EXPECT_EQ(TNAttributedStringConverter::richTextDocument(coloured).dump(),
        R"([{"type":"paragraph","children":[{"text":"c","color":"#000000"}]}])");
}

// Sends a link through the compact JSON and back before rendering, as a stored document would be.
// The match ends after the href, so the tag may carry further attributes, but the address must
// come through with its query intact.
TEST(RichTextFromStyledText, TheRendererShowsAnImportedLink)
{
    AttributedText text("see ");
    text.append("this", AttributedText::Attributes { .link = AttributedText::Link(*Platform::URL::parse("https://example.com/a?b=1")) });
    auto document = TNAttributedStringConverter::richTextDocument(text);
    auto result = TNSlate::SlateHTML::process(nlohmann::json::parse(TNAttributedStringConverter::compactJSON(document)), {});
    EXPECT_NE(result.html.find("<a href=\"https://example.com/a?b=1\""), std::string::npos) << result.html;
}
