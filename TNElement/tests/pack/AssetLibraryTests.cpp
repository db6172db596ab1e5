/*
 * Checks the JSON form of assets and libraries, the answers they give, and how they find their
 * files in a folder. Tables of rows drive the coding tests, each row pairing an input with the
 * text or error it should produce. The lookup tests call attach on a small folder built in memory
 * and then ask whether a wrapper was set. Assets and custom libraries treat names that contain a
 * path differently, and each has its own table for that.
 */
#include "TNElement/Asset.h"
#include "TNElement/Library.h"
#include "TNElement/PackShared.h"

#include "../CodingOutcome.h"
#include "PackTestSupport.h"

#include <TNZelvoFontAwesome/Resources.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElementTests;

namespace {

// The outcome is either the JSON written after decoding or the error with its key path, so one
// table can hold both accepted and refused inputs.
struct CodingRow {
    const char* description;
    std::string json;
    std::string outcome;
};

// T is the type to decode and cannot be deduced from the rows, so callers have to name it. A
// mismatch does not stop the loop, and the description tells which row failed.
template <typename T>
void expectOutcomes(const std::vector<CodingRow>& rows)
{
    for (const auto& row : rows)
        EXPECT_EQ(codingOutcome<T>(row.json), row.outcome) << row.description;
}

// Each file holds a single byte, since the tests only ask whether it is found. The name is set
// before the child is added because the folder files it under that name.
std::shared_ptr<Platform::FileWrapper> folderWith(std::initializer_list<const char*> names)
{
    auto folder = Platform::FileWrapper::directory();
    for (const char* name : names) {
        auto child = Platform::FileWrapper::regularFile(Platform::Data { 'x' });
        child->setPreferredFilename(name);
        folder->addFileWrapper(child);
    }
    return folder;
}

}

TEST(Asset, JSONForm)
{
    // Keys are written in a fixed order whatever the input order, while null and unknown keys
    // disappear. An absent filename and a flag of the wrong type are reported as different errors.
    expectOutcomes<std::shared_ptr<Asset>>({
        { "filename only", R"({"filename":"a.png"})", R"({"filename":"a.png"})" },
        { "all keys in table order", R"({"requiresPublishing":false,"siteAsset":true,"mimeType":"image/png","filename":"a.png"})", R"({"filename":"a.png","mimeType":"image/png","siteAsset":true,"requiresPublishing":false})" },
        { "null optionals are absent", R"({"filename":"a.png","mimeType":null,"siteAsset":null,"requiresPublishing":null,"other":1})", R"({"filename":"a.png"})" },
        { "missing filename", R"({"mimeType":"image/png"})", "keyNotFound at filename" },
        { "string as flag", R"({"filename":"a","siteAsset":"yes"})", "typeMismatch at siteAsset" },
    });
    // The index in an error path counts from zero, so a fault in the second entry reads
    // "assets[1].filename".
    expectOutcomes<AssetInfo>({
        { "list", R"({"assets":[{"filename":"a"}]})", R"({"assets":[{"filename":"a"}]})" },
        { "missing list", R"({})", "keyNotFound at assets" },
        { "bad entry", R"({"assets":[{"filename":"a"},{}]})", "keyNotFound at assets[1].filename" },
    });
}

TEST(Asset, Answers)
{
    auto bare = Platform::JSONDecoder().decode<std::shared_ptr<Asset>>(std::string_view(R"({"filename":"a.png"})"));
    EXPECT_EQ(bare->mimeType(), std::nullopt);
    EXPECT_EQ(bare->siteAsset(), std::nullopt);
    // An absent flag counts as true here, while siteAsset stays nullopt and leaves the decision to
    // the caller.
    EXPECT_TRUE(bare->requiresPublishing());
    EXPECT_EQ(bare->wrapper(), nullptr);
    auto unpublished = Platform::JSONDecoder().decode<std::shared_ptr<Asset>>(std::string_view(R"({"filename":"a.png","requiresPublishing":false})"));
    EXPECT_FALSE(unpublished->requiresPublishing());

    // A shared asset always has a mime type and keeps an empty one as given, where the plain asset
    // above answers nullopt.
    PackShared::Asset shared("logo.svg", "");
    EXPECT_EQ(shared.siteAsset(), true);
    EXPECT_TRUE(shared.requiresPublishing());
    EXPECT_EQ(shared.mimeType(), "");
}

TEST(Asset, MadeFromAFile)
{
    TestSupport::ScratchFolder folder;
    auto png = folder.write("logo.png", "png bytes");
    // No type is known for this extension, which leads to the general binary type further down.
    auto odd = folder.write("data.zzqq", "odd");

    auto asset = Asset::make(Platform::URL::fileURL(png), true, true);
    EXPECT_EQ(asset->filename(), "logo.png");
    EXPECT_EQ(asset->mimeType(), "image/png");
    EXPECT_EQ(asset->siteAsset(), true);
    ASSERT_NE(asset->wrapper(), nullptr);
    EXPECT_EQ(text(*asset->wrapper()->regularFileContents()), "png bytes");
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(asset), R"({"filename":"logo.png","mimeType":"image/png","siteAsset":true,"requiresPublishing":true})");

    EXPECT_EQ(Asset::make(Platform::URL::fileURL(odd), false, true)->mimeType(), "application/octet-stream");

    // A file that does not exist is no error. The filename and mime type still come from the URL,
    // and only the null wrapper shows that there were no contents, so callers have to check it.
    auto missing = Asset::make(Platform::URL::fileURL(folder / "gone.css"), false, true);
    EXPECT_EQ(missing->filename(), "gone.css");
    EXPECT_EQ(missing->mimeType(), "text/css");
    EXPECT_EQ(missing->wrapper(), nullptr);
}

TEST(Asset, AttachLooksUpOnlyCheckedNames)
{
    auto folder = folderWith({ "logo.png" });
    // "../logo.png" finds nothing although the folder holds "logo.png": an asset name is refused,
    // not shortened. The same rows run against both asset types, which must agree.
    const std::pair<const char*, bool> rows[] { { "logo.png", true }, { "../logo.png", false }, { "..", false }, { "", false } };
    for (const auto& [name, found] : rows) {
        Asset asset(name, std::nullopt, std::nullopt, std::nullopt);
        asset.attach(*folder);
        EXPECT_EQ(asset.wrapper() != nullptr, found) << name;
        PackShared::Asset shared(name, "image/png");
        shared.attach(*folder);
        EXPECT_EQ(shared.wrapper() != nullptr, found) << name;
    }
}

TEST(Library, JSONForm)
{
    // The closure flag is required, so leaving it out is an error and not false. A text outside
    // the known scopes or types gives dataCorrupted, not typeMismatch, because the value is a
    // string as expected.
    expectOutcomes<std::shared_ptr<CustomLibrary>>({
        { "all keys", R"({"name":"Slider","filename":"js/slider.js","scope":"site","type":"js","closure":false})", R"({"name":"Slider","filename":"js/slider.js","scope":"site","type":"js","closure":false})" },
        { "missing closure", R"({"name":"S","filename":"s.css","scope":"page","type":"css"})", "keyNotFound at closure" },
        { "unknown scope", R"({"name":"S","filename":"s.css","scope":"global","type":"css","closure":true})", "dataCorrupted at scope" },
        { "unknown type", R"({"name":"S","filename":"s.less","scope":"page","type":"less","closure":true})", "dataCorrupted at type" },
    });
    // Library names must match exactly, including letter case.
    expectOutcomes<std::shared_ptr<StandardLibrary>>({
        { "the icon font", R"({"libraryName":"fontawesome"})", R"({"libraryName":"fontawesome"})" },
        { "other letter case", R"({"libraryName":"FontAwesome"})", "dataCorrupted at libraryName" },
        { "missing name", R"({})", "keyNotFound at libraryName" },
    });
    // Both lists must be present even when they are empty.
    expectOutcomes<LibraryInfo>({
        { "two empty lists", R"({"custom":[],"standard":[]})", R"({"custom":[],"standard":[]})" },
        { "missing standard", R"({"custom":[]})", "keyNotFound at standard" },
        { "bad standard entry", R"({"custom":[],"standard":[{"libraryName":"jquery"}]})", "dataCorrupted at standard[0].libraryName" },
    });
}

TEST(Library, CustomLibraryAnswers)
{
    // An SCSS library answers false to isCSS, so code that wants every stylesheet has to ask both
    // questions.
    CustomLibrary scss("Theme", "theme.scss", CustomLibrary::Scope::site, CustomLibrary::FileType::scss, true);
    EXPECT_TRUE(scss.isSCSS());
    EXPECT_FALSE(scss.isCSS());
    EXPECT_FALSE(scss.isJS());
    EXPECT_TRUE(scss.isSite());
    EXPECT_FALSE(scss.isPage());
    CustomLibrary js("Slider", "slider.js", CustomLibrary::Scope::page, CustomLibrary::FileType::js, false);
    EXPECT_TRUE(js.isJS());
    EXPECT_TRUE(js.isPage());
    EXPECT_FALSE(js.isSite());
}

TEST(Library, FilesAreLookedUpByTheirLastComponentOnly)
{
    auto folder = folderWith({ "x.css" });
    // Only the part after the last slash is looked up: "css/x.css" finds "x.css", while "x/.."
    // ends in ".." and "x.css/" ends in nothing. The names are std::string so that the last row
    // can keep its NUL as a sixth character; as a plain C string it would end after "x.css" and be
    // found.
    const std::pair<std::string, bool> rows[] {
        { "x.css", true },
        { "../x.css", true },
        { "css/x.css", true },
        { "..", false },
        { "x/..", false },
        { "", false },
        { "x.css/", false },
        { std::string("x.css\0", 6), false },
    };
    for (const auto& [name, found] : rows) {
        CustomLibrary library("L", name, CustomLibrary::Scope::page, CustomLibrary::FileType::css, false);
        library.attach(*folder);
        EXPECT_EQ(library.wrapper() != nullptr, found) << name;
    }
}

TEST(Library, BuiltInLibrary)
{
    EXPECT_EQ(builtInLibrary("fontawesome"), BuiltInLibrary::fontAwesome);
    EXPECT_EQ(builtInLibrary("FontAwesome"), std::nullopt);
    EXPECT_EQ(builtInLibrary(" fontawesome"), std::nullopt);
    EXPECT_EQ(rawValue(BuiltInLibrary::fontAwesome), "fontawesome");

    // The library's files are compared with the font package's own folder, so the test needs no
    // list of names to maintain.
    auto folder = TNZelvoFontAwesome::fontAwesomeFileWrapper_v4_7_0();
    ASSERT_NE(folder, nullptr);
    auto files = wrappers(BuiltInLibrary::fontAwesome);
    ASSERT_TRUE(files);
    std::vector<std::string> expected, actual;
    for (const auto& [name, child] : folder->fileWrappers())
        expected.push_back(name);
    for (const auto& [name, child] : *files)
        actual.push_back(name);
    // Comparing vectors checks the order as well as the names.
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(files->contains("css"));
    EXPECT_TRUE(files->contains("fonts"));
    EXPECT_EQ(StandardLibrary(BuiltInLibrary::fontAwesome).wrappers()->size(), expected.size());
}

TEST(Library, RequirementsListEachLibraryOnce)
{
    std::vector<std::shared_ptr<const TNElementStandardLibraryProtocol>> none;
    EXPECT_TRUE(libraryRequirements(none).empty());
    // Two separate objects stand for the same library, so duplicates have to be recognised by the
    // library they name and not by their address.
    std::vector<std::shared_ptr<const TNElementStandardLibraryProtocol>> twice {
        std::make_shared<StandardLibrary>(BuiltInLibrary::fontAwesome),
        std::make_shared<StandardLibrary>(BuiltInLibrary::fontAwesome),
    };
    EXPECT_EQ(libraryRequirements(twice), std::vector<BuiltInLibrary> { BuiltInLibrary::fontAwesome });
}
