/*
 * Pins the JSON form of a resource record: the text a new record encodes to, the inputs that
 * decoding accepts or refuses, and a round trip through Python's json module. The helpers encoded
 * and decoded carry the record between object and text, and decoding errors pass through them to
 * the test. A closing table leaves JSON aside and checks the file name derived from a record's
 * identifier, kind, names and type. The round trip starts python3 as a child process and keeps its
 * files in a scratch folder.
 */
#include "TNZelvoExtensions/TNFontInfo.h"
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <TestSupport/Files.h>

using namespace TNZelvoExtensions;
using TestSupport::ScratchFolder;
using Platform::JSON;

namespace {

std::string encoded(const TNResource& resource)
{
    JSON json;
    Platform::Encoder encoder(json);
    resource.encode(encoder);
    return Platform::serializeJSON(json);
}

// A DecodingError leaves this helper uncaught, which the failing rows of DecodingCases count on.
std::shared_ptr<TNResource> decoded(std::string_view text)
{
    return Platform::JSONDecoder {}.decode<std::shared_ptr<TNResource>>(text);
}

// Returns what the command prints to standard output; error output is not captured and the exit
// status is dropped. If the pipe can't be opened the result is empty, so a caller comparing
// against expected text still fails.
std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    std::size_t n;
    // The last read is usually shorter than the buffer, and the buffer has no terminating NUL, so
    // the append must go by n. A count of 0 ends the loop at end of file or on a read error.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

}

TEST(TNResource, ANewRecordEncodesItsInitialValuesOnly)
{
    auto resource = TNResource::make();
    EXPECT_EQ(resource->identifier.size(), 36u);
    EXPECT_EQ(resource->cacheBustingString.size(), 8u);
    // The comparison is on text, so key order counts too. Optional fields without a value are
    // absent, while changedStatuses and hostedImageURLs appear even though they are empty. The
    // cache-busting string is not part of the stored form. Splicing in the identifier keeps the
    // test independent of its value.
    EXPECT_EQ(encoded(*resource),
        R"({"identifier":")" + resource->identifier
            + R"(","kind":0,"smartFolderKind":0,"name":"Untitled","expanded":true,"timeStamp":-63114076800,"changedStatuses":{},"hostedImageURLs":[]})");
    // Comparing the two texts, not the objects, shows that decoding loses nothing that encoding
    // writes.
    auto again = decoded(encoded(*resource));
    EXPECT_EQ(encoded(*again), encoded(*resource));
}

TEST(TNResource, DecodingCases)
{
    // A row with fails set leaves check null, since there is no record to look at. Every other row
    // must supply one, because calling an empty std::function throws.
    struct Row {
        const char* description;
        std::string json;
        bool fails;
        std::function<void(const TNResource&)> check;
    };
    // Holds neither braces nor a kind, so a row can add its own kind and further keys before
    // closing the object.
    const std::string base = R"("identifier":"R1","name":"a.png")";
    Row rows[] = {
        { "kind 3 is invalid", "{" + base + R"(,"kind":3})", true, nullptr },
        { "kind 8 is invalid", "{" + base + R"(,"kind":8})", true, nullptr },
        { "smart folder kind 5 is invalid", "{" + base + R"(,"kind":900,"smartFolderKind":5})", true, nullptr },
        { "kind 900 decodes", "{" + base + R"(,"kind":900,"smartFolderKind":10})", false,
            [](const TNResource& r) {
                EXPECT_EQ(r.kind, SiteResourceKind::smartFolder);
                EXPECT_EQ(r.smartFolderKind, SiteResourceSmartFolderKind::youtubePlaylist);
            } },
        { "only the required keys: defaults", "{" + base + R"(,"kind":1})", false,
            [](const TNResource& r) {
                EXPECT_EQ(r.smartFolderKind, SiteResourceSmartFolderKind::none);
                // A missing key gives no value here, whereas a new record starts with expanded set
                // to true. The same split holds for hostedImageURLs: absent after this decode, but
                // present and empty in a new record.
                EXPECT_EQ(r.expanded(), std::nullopt);
                EXPECT_EQ(r.timeStamp, TNResource::distantPast());
                EXPECT_TRUE(r.changedStatuses.empty());
                EXPECT_FALSE(r.hostedImageURLs);
                EXPECT_FALSE(r.isSVG());
                EXPECT_EQ(r.name(), "a.png");
            } },
        { "_isSVG is no key of the record", "{" + base + R"(,"kind":1,"_isSVG":true})", false, [](const TNResource& r) { EXPECT_FALSE(r.isSVG()); } },
        { "isSVG is", "{" + base + R"(,"kind":1,"isSVG":true})", false, [](const TNResource& r) { EXPECT_TRUE(r.isSVG()); } },
        { "metadata width as a string fails", "{" + base + R"(,"kind":1,"metadata":{"width":"12"}})", true, nullptr },
        { "metadata with an unknown key and a null caption", "{" + base + R"(,"kind":1,"metadata":{"x":1,"caption":null,"alt":"A"}})", false,
            [](const TNResource& r) {
                ASSERT_TRUE(r.metadata);
                // An explicit null decodes like a missing key, and the unknown key x is ignored
                // instead of failing the record.
                EXPECT_EQ(r.metadata->caption, std::nullopt);
                EXPECT_EQ(r.metadata->alt, "A");
            } },
        { "missing name", R"({"identifier":"R1","kind":1})", true, nullptr },
        { "a URL that is no URL", "{" + base + R"(,"kind":2,"publishedURL":"not a url"})", true, nullptr },
        { "hosted image URLs alternate size and address", "{" + base + R"(,"kind":2,"hostedImageURLs":[100,"https://a.test/s.jpg",500,"https://a.test/l.jpg"]})",
            false,
            [](const TNResource& r) {
                ASSERT_TRUE(r.hostedImageURLs);
                EXPECT_EQ(r.hostedImageURLs->size(), 2u);
                // The flat array is read in pairs: 100 goes with s.jpg and 500 with l.jpg, so two
                // entries result and looking up full finds the one stored under 500.
                EXPECT_EQ(r.hostedImageURLs->at(TNResource::ImageSize::full).absoluteString(), "https://a.test/l.jpg");
            } },
        { "a hosted size that is no size", "{" + base + R"(,"kind":2,"hostedImageURLs":[150,"https://a.test/s.jpg"]})", true, nullptr },
        { "a hosted size without its address", "{" + base + R"(,"kind":2,"hostedImageURLs":[100]})", true, nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        if (row.fails) {
            EXPECT_THROW(decoded(row.json), Platform::DecodingError);
            // Nothing was decoded for a failing row, so its null check must not be reached.
            continue;
        }
        auto resource = decoded(row.json);
        row.check(*resource);
    }
}

// Fields without a value are left out altogether instead of being written as null.
TEST(TNResourceMetadata, WritesOnlyTheFieldsThatHoldAValue)
{
    TNResourceMetadata metadata;
    metadata.alt = "A";
    JSON json;
    Platform::Encoder encoder(json);
    metadata.encode(encoder);
    EXPECT_EQ(Platform::serializeJSON(json), R"({"alt":"A"})");
}

// The record goes from Python to a file, through decoded and encoded, and back to Python, which
// compares both files by value. A key that is dropped, renamed or changed in type along the way
// shows up as a difference.
TEST(TNResource, RecordsWrittenByPythonDecodeAndPythonReadsOursBack)
{
    ScratchFolder folder;
    auto written = folder / "python.json";
    const std::string script = R"(
import json, sys
record = {"identifier": "P-1", "parentIdentifier": "ROOT", "kind": 1, "smartFolderKind": 0, "name": "Café.JPG",
  "originalName": "IMG_1.JPG", "expanded": False, "thumbnailURL": "https://a.test/t.jpg", "publishedDate": 700000000.5,
  "timeStamp": 12.25, "typeIdentifier": "public.jpeg", "checksumData": "AAECAw==", "changedStatuses": {"published": True},
  "isSVG": False, "metadata": {"width": 4000, "height": 3000, "aspect": 1.3333333333333333, "lens": "50 mm", "author": "Ann"},
  "fontInfo": {"variable": True, "weight": 0.4},
  "hostedImageURLs": [100, "https://a.test/100.jpg"], "authorName": "Ann", "keywords": ["sea", "sky"], "resourceId": "r/1"}
json.dump(record, open(sys.argv[1], "w"), ensure_ascii=False)
)";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before python3 opens it. A named stream would still hold the text in its buffer.
    std::ofstream(folder / "write.py") << script;
    ASSERT_EQ(std::system(("python3 " + (folder / "write.py").string() + " " + written.string()).c_str()), 0);
    std::ifstream in(written);
    // Stream buffer iterators copy the bytes unchanged, whereas formatted extraction would skip
    // whitespace.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto resource = decoded(text);
    EXPECT_EQ(resource->name(), "Café.JPG");
    EXPECT_EQ(resource->expanded(), false);
    // The Base64 text AAECAw== stands for the four bytes 0, 1, 2 and 3.
    EXPECT_EQ(resource->checksumData, (Platform::Data { 0, 1, 2, 3 }));
    ASSERT_TRUE(resource->metadata);
    EXPECT_EQ(resource->metadata->width, 4000);
    ASSERT_TRUE(resource->fontInfo);
    EXPECT_EQ(resource->fontInfo->weight.value(), TNFontInfo::Weight::bold);

    std::ofstream(folder / "ours.json") << encoded(*resource);
    // Python compares dictionaries without regard to key order and treats 1 and 1.0 as equal, so
    // only content matters here, unlike in the exact text test above. On a mismatch both records
    // are printed and land in the failure message.
    const std::string compare = R"(
import json, sys
a = json.load(open(sys.argv[1])); b = json.load(open(sys.argv[2]))
print("same" if a == b else "differ: %r %r" % (a, b))
)";
    std::ofstream(folder / "compare.py") << compare;
    EXPECT_EQ(run("python3 " + (folder / "compare.py").string() + " " + written.string() + " " + (folder / "ours.json").string()), "same\n");
}

TEST(TNResource, PreferredFilename)
{
    struct Row {
        const char* description;
        SiteResourceKind kind;
        std::string identifier;
        std::string name;
        std::optional<std::string> originalName;
        std::optional<std::string> typeIdentifier;
        std::string expected;
    };
    // An online video gets jpg without a look at its name. Otherwise the original name's extension
    // wins over the name's, the type helps when the name has none, and UNKNOWN is the last resort.
    // In the identifier, slashes and NUL become hyphens, so "../../etc/passwd" turns into
    // "..-..-etc-passwd"; an empty one or ".." is replaced by "resource". The NUL row passes a
    // length of 3 because a plain literal would end after "a".
    Row rows[] = {
        { "online video: jpg whatever the name", SiteResourceKind::youtube, "U", "clip.mov", std::nullopt, std::nullopt, "U.jpg" },
        { "name's extension, case kept", SiteResourceKind::internalResource, "U", "logo.PNG", std::nullopt, std::nullopt, "U.PNG" },
        { "original name first", SiteResourceKind::internalResource, "U", "logo.png", "IMG.HEIC", std::nullopt, "U.HEIC" },
        { "from the type", SiteResourceKind::internalResource, "U", "logo", std::nullopt, "public.jpeg", "U.jpeg" },
        { "folder without type", SiteResourceKind::folder, "U", "Images", std::nullopt, std::nullopt, "U.UNKNOWN" },
        { "identifier with a slash", SiteResourceKind::internalResource, "../../etc/passwd", "a.png", std::nullopt, std::nullopt, "..-..-etc-passwd.png" },
        { "identifier of dots", SiteResourceKind::internalResource, "..", "a.png", std::nullopt, std::nullopt, "resource.png" },
        { "empty identifier", SiteResourceKind::internalResource, "", "a.png", std::nullopt, std::nullopt, "resource.png" },
        { "identifier with NUL", SiteResourceKind::internalResource, std::string("a\0b", 3), "a.png", std::nullopt, std::nullopt, "a-b.png" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto resource = TNResource::make();
        resource->kind = row.kind;
        resource->identifier = row.identifier;
        resource->setName(row.name);
        resource->setOriginalName(row.originalName);
        resource->typeIdentifier = row.typeIdentifier;
        EXPECT_EQ(resource->preferredFilename(), row.expected);
    }
}
