/*
 * Decodes fixture property lists into Sandwich envelopes and checks the kind, the typed record
 * that the kind selects, and the error raised for damaged input. A test names a fixture, read()
 * fetches its bytes in the XML or binary form and decodes them, and records() condenses the
 * envelope into letters that show both the records present and those absent. Damaged fixtures go
 * through expectFailures(), which compares error kind, coding path and source. The tests share no
 * mutable state, so their order does not matter.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/PageAttributes.h"
#include "TNProjectConverter/records/PageDataRecords.h"
#include "TNProjectConverter/records/PhotoAlbum.h"
#include "TNProjectConverter/records/Sandwich.h"
#include "TNProjectConverter/records/SiteAttributes.h"

#include "Platform/JSONCoding.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/PropertyListCoding.h"

#include <gtest/gtest.h>

#include <functional>

using LegacyFixtures::Form;
using TNProjectConverter::Sandwich;
using Kind = Sandwich::Kind;
using ErrorKind = Platform::DecodingError::Kind;

namespace {

// The path given to the decoder labels its errors: expectFailures() expects it back from
// error.source(). The bytes come from the fixture helper, not from this path.
Sandwich read(const std::string& caseName, Form form)
{
    return Platform::PropertyListDecoder { caseName + "/Contents.plist" }.decode<Sandwich>(LegacyFixtures::bytes(caseName, form));
}

// One expected refusal. The path has the form that Platform::describe() prints, so
// SandwichFillings[1].Dictionary.HomePage is the HomePage key in the dictionary of the second
// filling.
struct Failure {
    std::string caseName;
    ErrorKind kind;
    std::string path;
};

// A case passes only when read() throws a DecodingError with the expected kind, path and source,
// in both forms. The checks are non-fatal, so one bad case does not hide the ones after it;
// another exception type is not caught here and ends the whole test.
void expectFailures(const std::vector<Failure>& failures)
{
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, kind, path] : failures) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            try {
                read(name, form);
                ADD_FAILURE() << "decoded";
            } catch (const Platform::DecodingError& error) {
                EXPECT_EQ(error.kind(), kind) << error.what();
                EXPECT_EQ(Platform::describe(error.codingPath()), path) << error.what();
                EXPECT_EQ(error.source(), name + "/Contents.plist");
            }
        }
    }
}

// Which typed records an envelope carries, as letters: d(ocument) P(ages) p(age) a(ttributes) h(tml)
// o(ffsite) s(tacks) A(lbum).
std::string records(const Sandwich& s)
{
    // The letters are appended in a fixed order, so expected strings must follow it: an envelope
    // with a page and a stacks record gives "ps", never "sp", and one with no record gives an
    // empty string.
    std::string letters;
    letters += s.documentDict ? "d" : "";
    letters += s.pagesDict ? "P" : "";
    letters += s.pageDict ? "p" : "";
    letters += s.pageAttributesDict ? "a" : "";
    letters += s.htmlDict ? "h" : "";
    letters += s.offsiteDict ? "o" : "";
    letters += s.stacksDict ? "s" : "";
    letters += s.photoAlbumDict ? "A" : "";
    return letters;
}

}

TEST(Envelope, KindTextsAreExact)
{
    // The cast turns each table index into an enumerator, so the loop covers the kinds numbered
    // from 0 to the table size minus one. A text that appeared twice would fail, since one lookup
    // cannot return two kinds.
    for (std::size_t index = 0; index < Sandwich::kindTexts.size(); ++index) {
        auto kind = static_cast<Kind>(index);
        EXPECT_EQ(Sandwich::kindNamed(Sandwich::rawValue(kind)), kind);
    }
    EXPECT_EQ(Sandwich::rawValue(Kind::stacksDocument), "com.yourhead.stacksDocument");
    for (std::string_view text : { "pages", "Pages ", "", "com.yourhead.Stacks" })
        EXPECT_FALSE(Sandwich::kindNamed(text)) << text;
}

TEST(Envelope, EveryKindDecodesIntoItsRecord)
{
    // Each case gives the fixture name, the kind, the letters from records() and a check of the
    // fields. Kinds without a typed record, such as resources, have empty letters, and their
    // checks look at the envelope's own members instead.
    const std::vector<std::tuple<std::string, Kind, std::string, std::function<void(const Sandwich&)>>> cases {
        { "env_document", Kind::document, "d", [](const Sandwich& s) {
             EXPECT_EQ(s.documentDict->siteAttributes.title, "My Site");
             // The length is passed because the data starts with a zero byte: one NUL plus the
             // seven letters of "archive" make 8. Without it the string would end at the NUL and
             // be empty.
             EXPECT_EQ(s.documentDict->siteResourcesData, Platform::dataFromString(std::string("\0archive", 8)));
             ASSERT_TRUE(s.documentDict->fileReferences);
             EXPECT_EQ(s.documentDict->fileReferences->fileReferences->at("REF-1").fileName, "logo.png");
             EXPECT_TRUE(s.files.empty());
             EXPECT_EQ(s.subsandwichNames, (std::vector<std::string> { "Pages", "Resources" }));
         } },
        { "env_pages", Kind::pages, "P", [](const Sandwich& s) {
             EXPECT_EQ(s.pagesDict->homePage, "Home");
             EXPECT_EQ(s.subsandwichNames, (std::vector<std::string> { "Home", "About" }));
         } },
        { "env_page", Kind::page, "p", [](const Sandwich& s) {
             const auto& page = *s.pageDict;
             EXPECT_EQ(page.pageTitle, "About");
             EXPECT_EQ(page.id, "P-1");
             EXPECT_EQ(page.pluginClassName, "TNStyledTextPlugin");
             // The aggregate order is author, name, homepage URL, version.
             EXPECT_EQ(page.pluginMetadata, (Sandwich::PluginMetaData { "Tavrin", "Styled", "https://x", "1.2" }));
             EXPECT_EQ(page.browserTitle, "About us");
             EXPECT_EQ(page.themeName, "Plain");
             ASSERT_TRUE(page.createdDate);
         } },
        { "env_page_attributes", Kind::pageAttributes, "a", [](const Sandwich& s) { EXPECT_EQ(s.pageAttributesDict->filename, "index"); } },
        { "env_resources", Kind::resources, "", [](const Sandwich& s) { EXPECT_EQ(s.subsandwichNames, std::vector<std::string> { "r1" }); } },
        { "env_resource", Kind::resource, "", [](const Sandwich& s) { EXPECT_EQ(s.files, std::vector<std::string> { "photo.png" }); } },
        { "env_html", Kind::html, "h", [](const Sandwich& s) { EXPECT_EQ(s.htmlDict->applyTheme, 1); } },
        { "env_photo_album", Kind::photoAlbum, "A", [](const Sandwich& s) { EXPECT_TRUE(s.photoAlbumDict->photoData); } },
        { "env_offsite", Kind::offsite, "o", [](const Sandwich& s) { EXPECT_EQ(s.offsiteDict->url, "not even a URL"); } },
        { "env_stacks", Kind::stacks, "ps", [](const Sandwich& s) {
             EXPECT_EQ(s.pageDict->pageTitle, "Stacks page");
             EXPECT_EQ(s.stacksDict->build, "4211");
             EXPECT_EQ(s.stacksDict->version, "5.2");
             EXPECT_EQ(s.stacksDict->stacks3, Platform::Data { 1 });
             EXPECT_EQ(s.stacksDict->partialData, Platform::Data { 2 });
         } },
        { "env_stacks_document", Kind::stacksDocument, "s", [](const Sandwich& s) {
             EXPECT_FALSE(s.stacksDict->stacks3);
             EXPECT_EQ(s.stacksDict->partialData, Platform::Data { 2 });
         } },
        { "env_other_kind", Kind::other, "", [](const Sandwich& s) { EXPECT_FALSE(s.otherKind); } },
        { "env_decode_failed", Kind::decodeFailed, "", [](const Sandwich& s) { EXPECT_FALSE(s.otherKind); } },
    };
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, kind, letters, check] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            Sandwich envelope = read(name, form);
            EXPECT_EQ(envelope.kind, kind);
            EXPECT_EQ(envelope.creator, "Tavrin 8");
            EXPECT_EQ(records(envelope), letters);
            check(envelope);
        }
    }
}

TEST(Envelope, TheKindIsReadLeniently)
{
    // The third member is the text kept in otherKind. Text that matches no kind exactly yields
    // other and is kept unchanged, down to its trailing space, while a missing type, a number or a
    // boolean yields decodeFailed with nothing kept. None of these throws, and a missing creator
    // does not disturb the kind or its record.
    const std::vector<std::tuple<std::string, Kind, std::optional<std::string>, std::string>> cases {
        { "env_type_case", Kind::other, "tavrin document", "" },
        { "env_type_space", Kind::other, "Tavrin Document ", "" },
        { "env_no_type", Kind::decodeFailed, std::nullopt, "" },
        { "env_type_number", Kind::decodeFailed, std::nullopt, "" },
        { "env_type_bool", Kind::decodeFailed, std::nullopt, "" },
        { "env_no_creator", Kind::pages, std::nullopt, "P" },
        { "env_stacks_only", Kind::stacks, std::nullopt, "ps" },
    };
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, kind, otherKind, letters] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            Sandwich envelope = read(name, form);
            EXPECT_EQ(envelope.kind, kind);
            EXPECT_EQ(envelope.otherKind, otherKind);
            EXPECT_EQ(records(envelope), letters);
            // The files are taken whatever the kind.
            EXPECT_FALSE(envelope.files.empty());
        }
    }
    auto bare = read("env_no_type", Form::binary);
    EXPECT_EQ(bare.files, std::vector<std::string> { "f" });
    EXPECT_EQ(bare.subsandwichNames, std::vector<std::string> { "s" });
    EXPECT_FALSE(read("env_no_creator", Form::xml).creator);

    // Every page key is optional: a stacks record's dictionary is also an empty page record.
    auto stacks = read("env_stacks_only", Form::xml);
    EXPECT_FALSE(stacks.pageDict->pageTitle || stacks.pageDict->id || stacks.pageDict->pluginClassName || stacks.pageDict->pluginMetadata
        || stacks.pageDict->browserTitle || stacks.pageDict->themeName || stacks.pageDict->createdDate);
    EXPECT_EQ(stacks.stacksDict->build, "1");
}

// The envelope takes its files, names and record from the filling at index 0. A later filling is
// still decoded and can fail the whole read, so damage there is reported rather than ignored.
TEST(Envelope, TheFirstFillingIsKeptButEveryOneMustDecode)
{
    auto envelope = read("env_two_fillings", Form::binary);
    EXPECT_EQ(envelope.files, std::vector<std::string> { "first" });
    EXPECT_EQ(envelope.subsandwichNames, std::vector<std::string> { "One" });
    EXPECT_EQ(envelope.pagesDict->homePage, "One");

    // A kind without a record never reads "Dictionary".
    EXPECT_EQ(read("env_other_second_bad_dictionary", Form::xml).kind, Kind::resources);

    // The index in the path tells which filling broke. A missing SandwichFillings array and an
    // empty one share the same path and differ in kind alone: keyNotFound against dataCorrupted.
    expectFailures({
        { "env_second_without_subsandwiches", ErrorKind::keyNotFound, "SandwichFillings[1].Subsandwiches" },
        { "env_second_bad_dictionary", ErrorKind::typeMismatch, "SandwichFillings[1].Dictionary.HomePage" },
        { "env_no_fillings", ErrorKind::keyNotFound, "SandwichFillings" },
        // Nothing to take the files and the record from: refused rather than read past the end.
        { "env_empty_fillings", ErrorKind::dataCorrupted, "SandwichFillings" },
        { "env_files_mistyped", ErrorKind::typeMismatch, "SandwichFillings[0].Files[0]" },
        { "env_missing_dictionary", ErrorKind::keyNotFound, "SandwichFillings[0].Dictionary" },
    });
}

TEST(DocumentRecords, FileReferencesComeFromTheNewerKeyFirst)
{
    for (Form form : LegacyFixtures::bothForms) {
        SCOPED_TRACE(LegacyFixtures::name(form));
        // auto takes the record by value, so it outlives the temporary envelope returned by
        // read().
        auto both = read("doc_both_references", form).documentDict;
        ASSERT_TRUE(both->fileReferences);
        EXPECT_FALSE(both->fileReferences->appScope);
        // A size of one shows that the references of the two keys are not merged: the newer key
        // wins outright.
        ASSERT_EQ(both->fileReferences->fileReferences->size(), 1u);
        EXPECT_TRUE(both->fileReferences->fileReferences->contains("REF-1"));

        // An empty table counts as present and fills the outer optional; the last case below, with
        // no references at all, leaves it empty.
        auto empty = read("doc_empty_references", form).documentDict;
        ASSERT_TRUE(empty->fileReferences);
        EXPECT_TRUE(empty->fileReferences->fileReferences->empty());

        auto older = read("doc_older_references", form).documentDict;
        EXPECT_TRUE(older->fileReferences->fileReferences->at("REF-3").bookmarkRepairRequired);

        auto none = read("doc_no_references", form).documentDict;
        EXPECT_FALSE(none->fileReferences);
        EXPECT_FALSE(none->siteResourcesData);
    }
}

TEST(DocumentRecords, PageRecordsAndTheirFailures)
{
    auto empty = read("page_empty", Form::xml).pageDict;
    EXPECT_FALSE(empty->pageTitle || empty->id || empty->pluginClassName || empty->pluginMetadata || empty->browserTitle
        || empty->themeName || empty->createdDate);
    // Within plugin metadata the author and homepage URL may be missing, but Name and Version may
    // not, as the two page_plugin failures below show.
    auto minimal = read("page_plugin_minimal", Form::binary).pageDict->pluginMetadata;
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->author);
    EXPECT_FALSE(minimal->homepageURL);

    expectFailures({
        { "doc_mistyped_references", ErrorKind::typeMismatch, "SandwichFillings[0].Dictionary.TNFileReferences" },
        { "doc_no_site_attributes", ErrorKind::keyNotFound, "SandwichFillings[0].Dictionary.SiteAttributes" },
        { "doc_home_page_number", ErrorKind::typeMismatch, "SandwichFillings[0].Dictionary.HomePage" },
        { "page_plugin_no_name", ErrorKind::keyNotFound, "SandwichFillings[0].Dictionary.PluginMetadata.Name" },
        { "page_plugin_no_version", ErrorKind::keyNotFound, "SandwichFillings[0].Dictionary.PluginMetadata.Version" },
        { "page_created_text", ErrorKind::typeMismatch, "SandwichFillings[0].Dictionary.CreatedDate" },
    });

    // Absent optionals are left out of the JSON instead of being written as null, and homepageURL
    // is stored under the key URL.
    Sandwich::PluginMetaData metadata { std::nullopt, "Blog", std::nullopt, "2" };
    EXPECT_EQ(Platform::JSONEncoder {}.encodeToString(metadata), R"({"Name":"Blog","Version":"2"})");
    metadata.author = "A";
    metadata.homepageURL = "u";
    EXPECT_EQ(Platform::JSONEncoder {}.encodeToString(metadata), R"({"Author":"A","Name":"Blog","URL":"u","Version":"2"})");
}

TEST(PageDataRecords, ApplyThemeAndOffsiteAddress)
{
    // The field is a number and not a flag: 2 stays 2, and the html_bool case below shows that a
    // boolean is refused.
    const std::vector<std::pair<std::string, std::int64_t>> themes { { "html_empty", 0 }, { "html_zero", 0 }, { "env_html", 1 }, { "html_two", 2 } };
    // An empty optional would not equal one holding 0, so html_empty must produce a stored 0,
    // whereas the offsite URL below stays empty when missing.
    for (const auto& [name, value] : themes)
        EXPECT_EQ(read(name, Form::binary).htmlDict->applyTheme, std::optional<std::int64_t>(value)) << name;
    EXPECT_FALSE(read("offsite_empty", Form::xml).offsiteDict->url);

    expectFailures({
        { "html_bool", ErrorKind::typeMismatch, "SandwichFillings[0].Dictionary.ApplyThemeToPage" },
        { "offsite_number", ErrorKind::typeMismatch, "SandwichFillings[0].Dictionary.URL" },
    });
}

TEST(PageDataRecords, TheResourceDatabaseReadsNoneOfItsMembers)
{
    // Its members include an object of a class no table maps, which secure decoding would refuse if read.
    auto archive = LegacyFixtures::archive("rdb_database_object");
    Platform::KeyedUnarchiver unarchiver(archive);
    // The mapping has to be in place before the root is decoded, because the unarchiver finds the
    // C++ type through the archived class name.
    unarchiver.setClass<TNProjectConverter::TNLegacyResourceDatabase>(TNProjectConverter::TNLegacyResourceDatabase::archivedName);
    auto root = unarchiver.decodeTopLevelObject("root", { TNProjectConverter::TNLegacyResourceDatabase::archivedName });
    ASSERT_TRUE(root);
    EXPECT_TRUE(Platform::instanceOf<TNProjectConverter::TNLegacyResourceDatabase>(*root));
}
