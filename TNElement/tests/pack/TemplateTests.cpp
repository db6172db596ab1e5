/*
 * Checks element templates and shared templates: their JSON form, how a converted dev file becomes
 * a record, and how the compiled IL is read on demand. A record gets its file and an optional key
 * through attach(), or from make() for a dev file. The first compiledTemplate() call that succeeds
 * decrypts where needed, decodes and keeps the result for later calls. ilReadCount() makes this
 * caching visible, and the read-state and concurrency tests depend on it. Several tests put both
 * record types through the same cases by way of their common protocol and spell out where the two
 * differ.
 */
#include "TNElement/DevTemplateFiles.h"
#include "TNElement/PackShared.h"
#include "TNElement/TNDevError.h"
#include "TNElement/Template.h"

#include "../CodingOutcome.h"
#include "PackTestSupport.h"

#include <TNZelvoExtensions/TNZelvoEncryption.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

using namespace TNElement;
using namespace TNElementTests;
using TNZelvoExtensions::EncryptionKey;

namespace {

using FileType = Template::FileType;
using FileScope = Template::FileScope;

// Written in the form the encoder produces, because the "all keys" row uses the same text as input
// and as expected output.
const char* const containerJSON = R"({"identifier":"main","initWith":[],"accepts":["text"]})";

struct CodingRow {
    const char* description;
    std::string json;
    // Holds the JSON written back after a successful decode, or else the kind of error and its
    // coding path, such as "keyNotFound at templates[1].type".
    std::string outcome;
};

// Takes the outcome function as a parameter so that one loop serves several record types. A
// failing row is reported with its description and the remaining rows still run.
void expectOutcomes(const std::vector<CodingRow>& rows, const std::function<std::string(std::string_view)>& outcome)
{
    for (const auto& row : rows)
        EXPECT_EQ(outcome(row.json), row.outcome) << row.description;
}

std::shared_ptr<Platform::FileWrapper> file(const std::string& content)
{
    return Platform::FileWrapper::regularFile(Platform::Data(content.begin(), content.end()));
}

// Seals the text as it stands, so a reader has to decrypt first and decode the JSON afterwards.
std::shared_ptr<Platform::FileWrapper> sealedFile(const std::string& content, const EncryptionKey& key)
{
    Platform::Data data(content.begin(), content.end());
    return Platform::FileWrapper::regularFile(TNZelvoExtensions::encrypted(data, key));
}

// "ok" with the template's first text, or what the read threw.
std::string readOutcome(const TNElementTemplateProtocol& record)
{
    try {
        auto il = record.compiledTemplate();
        // Encodes the whole IL again, so a good read of the sample yields "ok " followed by
        // sampleILJSON.
        return "ok " + Platform::JSONEncoder().encodeToString(*il);
    } catch (const Template::TemplateError& error) {
        // Treats each kind other than missingTemplate as missingKey, so a new kind would need its
        // own branch here.
        return error.kind() == Template::TemplateError::Kind::missingTemplate ? "missingTemplate" : "missingKey";
    } catch (const Platform::DecodingError& error) {
        // Keeps only the kind of the decoding error. The rows therefore say "decoding keyNotFound"
        // with no path, unlike the outcomes in the JSON tables.
        return "decoding " + std::string(Platform::toString(error.kind()));
    }
}

}

TEST(Template, JSONForm)
{
    std::string ok = std::string(R"({"filename":"card","type":"html","scope":"each","containers":[)") + containerJSON + "]}";
    // Unknown keys are dropped, while the four known ones are required, even an empty containers
    // list. Type and scope are matched by exact case: "each" is accepted and "Each" is corrupt
    // data. An error inside a container reports the full path down to the element's index.
    expectOutcomes({
                       { "all keys", ok, ok },
                       { "unknown keys ignored", R"({"x":1,"filename":"api.php","type":"php","scope":"backend","containers":[]})", R"({"filename":"api.php","type":"php","scope":"backend","containers":[]})" },
                       { "missing containers", R"({"filename":"card","type":"html","scope":"each"})", "keyNotFound at containers" },
                       { "missing filename", R"({"type":"html","scope":"each","containers":[]})", "keyNotFound at filename" },
                       { "number as filename", R"({"filename":1,"type":"html","scope":"each","containers":[]})", "typeMismatch at filename" },
                       { "unknown type", R"({"filename":"a","type":"less","scope":"each","containers":[]})", "dataCorrupted at type" },
                       { "unknown scope", R"({"filename":"a","type":"css","scope":"Each","containers":[]})", "dataCorrupted at scope" },
                       { "bad container", R"({"filename":"a","type":"css","scope":"each","containers":[{}]})", "keyNotFound at containers[0].identifier" },
                   },
        codingOutcome<std::shared_ptr<Template>>);
    // One bad record fails the whole list instead of being left out. The path names it by its
    // zero-based index, so the second record is templates[1].
    expectOutcomes({
                       { "empty list", R"({"templates":[]})", R"({"templates":[]})" },
                       { "missing list", R"({})", "keyNotFound at templates" },
                       { "one bad record fails the list", R"({"templates":[{"filename":"a","type":"js","scope":"page","containers":[]},{"filename":"b"}]})", "keyNotFound at templates[1].type" },
                   },
        codingOutcome<TemplateInfo>);
}

TEST(Template, CompiledTemplateReadStates)
{
    auto key = randomKey();
    auto otherKey = randomKey();
    std::string expected = std::string("ok ") + sampleILJSON;
    struct Row {
        const char* description;
        std::shared_ptr<Platform::FileWrapper> wrapper;
        std::optional<EncryptionKey> key;
        std::string outcome;
    };
    // Plain IL is read whether or not a key is present. Sealed bytes without a key are reported as
    // corrupt data and not as a missing key, because they are simply tried as JSON. The last row
    // is valid JSON that lacks a required key, so it gives keyNotFound even though a key was there
    // to decrypt with.
    const Row rows[] {
        { "decoded, no file", nullptr, key, "missingTemplate" },
        { "key with plain IL", file(sampleILJSON), key, expected },
        { "no key with plain IL", file(sampleILJSON), std::nullopt, expected },
        { "sealed with the right key", sealedFile(sampleILJSON, key), key, expected },
        { "sealed with a wrong key", sealedFile(sampleILJSON, key), otherKey, "decoding dataCorrupted" },
        { "sealed without a key", sealedFile(sampleILJSON, key), std::nullopt, "decoding dataCorrupted" },
        { "plain text that is no IL", file(R"({"segments":[]})"), key, "decoding keyNotFound" },
    };
    for (const auto& row : rows) {
        Template record("card", FileType::html, FileScope::each, {});
        record.attach(row.wrapper, row.key);
        PackShared::Template shared("card", FileType::html, FileScope::pageStart);
        shared.attach(row.wrapper, row.key);
        // The casts give the braced list a single element type; without them the two unrelated
        // pointer types could not be deduced together.
        for (const TNElementTemplateProtocol* subject : { static_cast<const TNElementTemplateProtocol*>(&record), static_cast<const TNElementTemplateProtocol*>(&shared) }) {
            EXPECT_EQ(readOutcome(*subject), row.outcome) << row.description;
            // A failure is not kept: the next call reads again.
            EXPECT_EQ(readOutcome(*subject), row.outcome) << row.description << " (again)";
        }
        // Each record was asked twice. A kept success costs one read, a failure with a file costs
        // two because nothing is kept, and a record without a file never gets as far as reading,
        // which leaves 0.
        unsigned reads = row.outcome.starts_with("ok") ? 1 : (row.wrapper ? 2 : 0);
        EXPECT_EQ(record.ilReadCount(), reads) << row.description;
        EXPECT_EQ(shared.ilReadCount(), reads) << row.description;
    }
}

TEST(Template, ASuccessfulReadIsKeptAndHandedOutUnchanged)
{
    Template record("card", FileType::html, FileScope::each, {});
    auto wrapper = file(sampleILJSON);
    record.attach(wrapper, std::nullopt);
    auto first = record.compiledTemplate();
    // Later reads never look at the file again.
    record.attach(nullptr, std::nullopt);
    // Compares pointers, so a second decode with equal content would fail here. The next line
    // checks the content itself.
    EXPECT_EQ(record.compiledTemplate(), first);
    EXPECT_EQ(*first, sampleIL());
}

TEST(Template, FileTypesAndScopesOfConvertedFiles)
{
    struct Row {
        const char* path;
        FileScope scope;
        const char* filename;
        FileType type;
    };
    std::vector<Row> rows;
    // In these eleven scopes the record's filename drops the extension, so card.html becomes
    // "card".
    for (FileScope scope : { FileScope::each, FileScope::page, FileScope::site, FileScope::pagePrefix, FileScope::pageStart, FileScope::pageEnd, FileScope::headStart, FileScope::headEnd, FileScope::bodyStart, FileScope::bodyEnd, FileScope::include })
        rows.push_back({ "/dev/el/card.html", scope, "card", FileType::html });
    // Backend scope keeps the extension in the filename, while the type is still taken from it:
    // api.php stays "api.php" and has type php.
    rows.push_back({ "/dev/el/card.html", FileScope::backend, "card.html", FileType::html });
    rows.push_back({ "/dev/el/api.php", FileScope::backend, "api.php", FileType::php });
    rows.push_back({ "/dev/el/a.htm", FileScope::each, "a", FileType::html });
    rows.push_back({ "/dev/el/s.css", FileScope::each, "s", FileType::css });
    rows.push_back({ "/dev/el/s.scss", FileScope::each, "s", FileType::scss });
    rows.push_back({ "/dev/el/s.js", FileScope::each, "s", FileType::js });
    // An extension that names no known type falls back to html, as does a file with no extension
    // at all. The stem keeps its case, so X.HTML gives "X".
    rows.push_back({ "/dev/el/x.less", FileScope::each, "x", FileType::html });
    rows.push_back({ "/dev/el/X.HTML", FileScope::each, "X", FileType::html });
    rows.push_back({ "/dev/el/noext", FileScope::each, "noext", FileType::html });

    auto key = randomKey();
    for (const auto& row : rows) {
        Dev::ElementTemplateFile dev { Platform::URL::fileURL(row.path), sampleIL(), std::nullopt };
        auto record = Template::make(dev, row.scope, key);
        std::string label = std::string(row.path) + " " + std::string(rawValue(row.scope));
        EXPECT_EQ(record->filename(), row.filename) << label;
        EXPECT_EQ(record->type(), row.type) << label;
        EXPECT_EQ(record->scope(), row.scope) << label;
        EXPECT_TRUE(record->containers().empty()) << label;
        // make() remembers the key but does not seal with it. The file checked below is plain IL,
        // and compiledTemplate() reads it all the same, since a key beside plain content is
        // accepted.
        EXPECT_EQ(record->encryptionKey(), key) << label;
        // The converted file holds plain compact IL.
        ASSERT_TRUE(record->wrapper()) << label;
        EXPECT_EQ(text(*record->wrapper()->regularFileContents()), sampleILJSON) << label;
        EXPECT_EQ(*record->compiledTemplate(), sampleIL()) << label;
    }

    // A dev file without IL can't become a record. make() throws and hands on the file's URL, so
    // that the message can point at the source.
    Dev::ElementTemplateFile failed { Platform::URL::fileURL("/dev/el/broken.html"), std::nullopt, std::nullopt };
    try {
        Template::make(failed, FileScope::each, key);
        ADD_FAILURE() << "no error";
    } catch (const TNDevError& error) {
        EXPECT_EQ(error.kind(), TNDevError::Kind::invalidTemplate);
        EXPECT_EQ(error.url(), failed.url);
    }
}

TEST(Template, RequirementAnswers)
{
    using Answers = std::array<bool, 14>; // isHTML, isPHP, isCSS, isSCSS, isJS, isPage, isEach, isPageStart, isPageEnd, isHeadStart, isHeadEnd, isBodyStart, isBodyEnd, isInclude
    // The order of these calls defines the indices used in the table below. A question added in
    // the middle would shift the later ones, so the calls, the array size and the rows have to
    // change together.
    auto answers = [](const TNElementTemplateProtocol& t) {
        return Answers { t.isHTML(), t.isPHP(), t.isCSS(), t.isSCSS(), t.isJS(), t.isPage(), t.isEach(), t.isPageStart(), t.isPageEnd(), t.isHeadStart(), t.isHeadEnd(), t.isBodyStart(), t.isBodyEnd(), t.isInclude() };
    };
    // Starts with all answers false and sets the given indices: only({ 0, 1, 6 }) stands for
    // isHTML, isPHP and isEach.
    auto only = [](std::initializer_list<int> indices) {
        Answers a {};
        for (int i : indices)
            a[i] = true;
        return a;
    };
    // A PHP template counts as HTML as well, so its row has both 0 and 1. The type "file" answers
    // none of the type questions, which leaves the scope's answer standing alone. The scopes site,
    // pagePrefix and backend have no question of their own, and their rows are therefore empty.
    const std::tuple<FileType, FileScope, Answers> rows[] {
        { FileType::php, FileScope::each, only({ 0, 1, 6 }) },
        { FileType::html, FileScope::page, only({ 0, 5 }) },
        { FileType::css, FileScope::pageStart, only({ 2, 7 }) },
        { FileType::scss, FileScope::pageEnd, only({ 3, 8 }) },
        { FileType::js, FileScope::headStart, only({ 4, 9 }) },
        { FileType::file, FileScope::headEnd, only({ 10 }) },
        { FileType::file, FileScope::bodyStart, only({ 11 }) },
        { FileType::file, FileScope::bodyEnd, only({ 12 }) },
        { FileType::file, FileScope::include, only({ 13 }) },
        { FileType::file, FileScope::site, only({}) },
        { FileType::file, FileScope::pagePrefix, only({}) },
        { FileType::file, FileScope::backend, only({}) },
    };
    for (const auto& [type, scope, expected] : rows) {
        Template record("t", type, scope, {});
        EXPECT_EQ(answers(record), expected) << rawValue(type) << " " << rawValue(scope);
        EXPECT_EQ(record.error(), nullptr);
        // The name is simply the filename the record was built with.
        EXPECT_EQ(record.name(), "t");
    }
    // A shared template never answers page, each or include, whatever its scope.
    for (auto scope : { FileScope::page, FileScope::each, FileScope::include })
        EXPECT_EQ(answers(PackShared::Template("t", FileType::html, scope)), only({ 0 })) << rawValue(scope);
    // Two rules hold for shared templates too: php implies HTML, and the start and end scopes are
    // still answered.
    EXPECT_EQ(answers(PackShared::Template("t", FileType::php, FileScope::bodyEnd)), only({ 0, 1, 12 }));
}

TEST(PackSharedTemplate, JSONFormAndConversion)
{
    // A shared template has no containers of its own. The key is ignored on reading and not
    // written back, whereas an element template without it fails to decode.
    expectOutcomes({
                       { "all keys", R"({"filename":"analytics","type":"html","scope":"headEnd"})", R"({"filename":"analytics","type":"html","scope":"headEnd"})" },
                       { "containers ignored", std::string(R"({"filename":"a","type":"html","scope":"page","containers":[)") + containerJSON + "]}", R"({"filename":"a","type":"html","scope":"page"})" },
                       { "missing scope", R"({"filename":"a","type":"html"})", "keyNotFound at scope" },
                       { "unknown type", R"({"filename":"a","type":"HTML","scope":"page"})", "dataCorrupted at type" },
                   },
        codingOutcome<std::shared_ptr<PackShared::Template>>);

    // The row above shows only that containers are not written back, so here the decoded object
    // itself is asked.
    auto decoded = Platform::JSONDecoder().decode<std::shared_ptr<PackShared::Template>>(std::string(R"({"filename":"a","type":"html","scope":"page","containers":[)") + containerJSON + "]}");
    EXPECT_TRUE(decoded->containers().empty());

    Dev::SharedTemplateFile dev { Platform::URL::fileURL("/dev/shared/tracker.js"), FileScope::bodyEnd, sampleIL() };
    auto record = PackShared::Template::make(dev, std::nullopt);
    EXPECT_EQ(record->filename(), "tracker");
    // A shared template made from tracker.js has type html, not js. Template::make would take js
    // from the extension, so code that handles both kinds can't expect the same type for the same
    // file.
    EXPECT_EQ(record->type(), FileType::html);
    EXPECT_TRUE(record->isHTML());
    EXPECT_FALSE(record->isJS());
    EXPECT_TRUE(record->isBodyEnd());
    // The IL file is named after the record's filename plus ".tnil", and attach() looks for that
    // name when it is given a folder.
    EXPECT_EQ(record->ilFilename(), "tracker.tnil");
    EXPECT_EQ(*record->compiledTemplate(), sampleIL());
    // Backend files keep no extension here, unlike element templates.
    Dev::SharedTemplateFile backend { Platform::URL::fileURL("/dev/shared/api.php"), FileScope::backend, sampleIL() };
    EXPECT_EQ(PackShared::Template::make(backend, std::nullopt)->filename(), "api");
    // Missing IL is an error here just as it is for element templates.
    Dev::SharedTemplateFile failed { Platform::URL::fileURL("/dev/shared/x.html"), FileScope::pageStart, std::nullopt };
    EXPECT_THROW(PackShared::Template::make(failed, std::nullopt), TNDevError);
}

TEST(Template, AttachLooksUpOnlyCheckedNames)
{
    auto folder = Platform::FileWrapper::directory();
    auto il = file(sampleILJSON);
    // The name is set before the file is added, because the folder files a child under its
    // preferred filename. The record named "card" then looks for "card.tnil".
    il->setPreferredFilename("card.tnil");
    folder->addFileWrapper(il);

    Template found("card", FileType::html, FileScope::each, {});
    found.attach(*folder, std::nullopt);
    EXPECT_EQ(found.wrapper(), il);

    // A filename that leads to no valid child is not an error at this point. attach() leaves the
    // wrapper null without throwing, and the trouble shows up only as missingTemplate when the IL
    // is asked for.
    for (const char* name : { "../card", "x/card", "" }) {
        Template record(name, FileType::html, FileScope::each, {});
        record.attach(*folder, std::nullopt);
        EXPECT_EQ(record.wrapper(), nullptr) << name;
        EXPECT_EQ(readOutcome(record), "missingTemplate") << name;
        PackShared::Template shared(name, FileType::html, FileScope::pageStart);
        shared.attach(*folder, std::nullopt);
        EXPECT_EQ(shared.wrapper(), nullptr) << name;
    }
}

TEST(Template, ConcurrentFirstReadsDecodeOnce)
{
    auto key = randomKey();
    constexpr int threads = 8;
    // A race shows up only by chance, hence the repetition. Each round needs new records, since a
    // record has just one first read to compete for.
    for (int round = 0; round < 20; ++round) {
        auto record = std::make_shared<Template>("card", FileType::html, FileScope::each, std::vector<TNZelvoIL::ContainerMeta> {});
        record->attach(sealedFile(sampleILJSON, key), key);
        auto shared = std::make_shared<PackShared::Template>("card", FileType::html, FileScope::pageStart);
        shared->attach(sealedFile(sampleILJSON, key), key);

        // The slots are allocated up front and each worker writes only to its own index, so the
        // vectors need no lock.
        std::vector<std::shared_ptr<const TNZelvoIL::TNTemplate>> fromRecord(threads), fromShared(threads);
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            // The index is captured by value, because the loop variable moves on while the workers
            // are still running.
            workers.emplace_back([&, i] {
                fromRecord[i] = record->compiledTemplate();
                fromShared[i] = shared->compiledTemplate();
            });
        }
        // Joining comes before the checks: it ends the writes to the vectors and makes them
        // visible to this thread.
        for (auto& worker : workers)
            worker.join();
        // With eight threads asking at once, a count of 1 means that one decoded while the others
        // waited for its result, not merely that the last result won.
        EXPECT_EQ(record->ilReadCount(), 1u);
        EXPECT_EQ(shared->ilReadCount(), 1u);
        // A set of shared pointers folds equal addresses together, so size 1 means that all eight
        // threads received the same object.
        EXPECT_EQ(std::set(fromRecord.begin(), fromRecord.end()).size(), 1u);
        EXPECT_EQ(std::set(fromShared.begin(), fromShared.end()).size(), 1u);
        EXPECT_EQ(*fromRecord[0], sampleIL());
        EXPECT_EQ(*fromShared[0], sampleIL());
    }
}
