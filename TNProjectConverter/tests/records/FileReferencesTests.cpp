/*
 * Decodes single file references and whole reference tables from fixture property lists and
 * compares them with expected values built in code. reference() supplies a value with just its
 * identifier set, and a test then changes the members that its fixture should fill. Comparing
 * complete references means that a member the decoder should have left alone is checked too.
 * Fixtures are read in both stored forms, and refused input is matched by error kind and coding
 * path.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/records/FileReferences.h"

#include "Platform/PropertyListCoding.h"

#include <gtest/gtest.h>

using LegacyFixtures::Form;
using TNProjectConverter::TNFileReference;
using TNProjectConverter::TNFileReferences;
using Kind = Platform::DecodingError::Kind;

namespace {

template <typename Record>
Record decode(const std::string& caseName, Form form)
{
    return Platform::PropertyListDecoder {}.decode<Record>(LegacyFixtures::bytes(caseName, form));
}

TNFileReference reference(std::string identifier)
{
    TNFileReference result;
    result.identifier = std::move(identifier);
    return result;
}

// A reference in the current form, expected both by the single-reference test and for the REF-1
// entry of the full table.
TNFileReference current()
{
    TNFileReference r = reference("REF-1");
    r.lastResolvablePath = "/Volumes/Work/site/logo.png";
    r.documentScopedBookmark = Platform::dataFromString("book");
    r.fallbackAppScopedBookmark = Platform::dataFromString("app");
    r.fileName = "logo.png";
    r.volumeName = "Work";
    r.volumePath = "/Volumes/Work";
    r.checksum = Platform::Data { 0x12, 0x34 };
    // 2021-03-04 05:06:07 UTC
    r.checksumDate = Platform::Date::fromUnixTime(1614834367);
    r.storedInsideDocument = false;
    return r;
}

}

TEST(TNFileReference, ReadsEachForm)
{
    // An older external reference keeps its path and bookmark but comes out flagged for repair,
    // and the flag is set even when both are missing, as in REF-4.
    auto oldExternal = reference("REF-3");
    oldExternal.storedInsideDocument = false;
    oldExternal.bookmarkRepairRequired = true;
    oldExternal.lastResolvablePath = "/Users/ann/a.png";
    oldExternal.documentScopedBookmark = Platform::dataFromString("old");

    auto oldExternalBare = reference("REF-4");
    oldExternalBare.storedInsideDocument = false;
    oldExternalBare.bookmarkRepairRequired = true;

    // An older internal reference keeps its path in legacyFullPath, not in lastResolvablePath. The
    // text "NO PATH" is carried over literally and is not turned into an empty value.
    auto oldInternal = reference("REF-5");
    oldInternal.legacyFullPath = "NO PATH";

    auto oldInternalPath = reference("REF-6");
    oldInternalPath.legacyFullPath = "/Users/ann/site.rw/a.png";

    // Where older and current keys meet, the older ones decide: the expected value holds a legacy
    // path and no other change from the default.
    auto oldWithCurrent = reference("REF-7");
    oldWithCurrent.legacyFullPath = "NO PATH";

    const std::vector<std::pair<std::string, TNFileReference>> cases {
        { "fr_identifier_only", reference("REF-0") },
        { "fr_current", current() },
        { "fr_current_inside", reference("REF-2") },
        { "fr_old_external", oldExternal },
        { "fr_old_external_bare", oldExternalBare },
        { "fr_old_internal", oldInternal },
        { "fr_old_internal_path", oldInternalPath },
        { "fr_old_with_current", oldWithCurrent },
    };
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, expected] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            EXPECT_EQ(decode<TNFileReference>(name, form), expected);
        }
    }
}

TEST(TNFileReference, MistypedOrMissingKeysFail)
{
    const std::vector<std::tuple<std::string, Kind, std::string>> cases {
        { "fr_no_identifier", Kind::keyNotFound, "identifier" },
        { "fr_internal_string", Kind::typeMismatch, "isInternal" },
        { "fr_checksum_date_string", Kind::typeMismatch, "checksumDate" },
        { "fr_checksum_number", Kind::typeMismatch, "checksum" },
    };
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, kind, path] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            try {
                decode<TNFileReference>(name, form);
                ADD_FAILURE() << "decoded";
            } catch (const Platform::DecodingError& error) {
                EXPECT_EQ(error.kind(), kind) << error.what();
                EXPECT_EQ(Platform::describe(error.codingPath()), path);
            }
        }
    }
}

TEST(TNFileReferences, ReadsTheTable)
{
    for (Form form : LegacyFixtures::bothForms) {
        SCOPED_TRACE(LegacyFixtures::name(form));
        auto empty = decode<TNFileReferences>("frs_empty", form);
        ASSERT_TRUE(empty.fileReferences);
        EXPECT_TRUE(empty.fileReferences->empty());
        EXPECT_FALSE(empty.appScope);

        // An absent table leaves the optional empty, while an empty table fills it with a map of
        // size zero, so the two can be told apart.
        auto absent = decode<TNFileReferences>("frs_absent", form);
        EXPECT_FALSE(absent.fileReferences);
        EXPECT_FALSE(absent.appScope);

        auto full = decode<TNFileReferences>("frs_full", form);
        EXPECT_EQ(full.appScope, std::optional<bool>(true));
        ASSERT_TRUE(full.fileReferences);
        ASSERT_EQ(full.fileReferences->size(), 2u);
        EXPECT_EQ(full.fileReferences->at("REF-1"), current());
        EXPECT_TRUE(full.fileReferences->at("REF-3").bookmarkRepairRequired);

        // One bad reference fails the whole table instead of being dropped, and the path runs
        // through its key: the table, REF-X, then the missing identifier.
        try {
            decode<TNFileReferences>("frs_broken", form);
            ADD_FAILURE() << "decoded a table with a reference that has no identifier";
        } catch (const Platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), Kind::keyNotFound);
            EXPECT_EQ(Platform::describe(error.codingPath()), "File References.REF-X.identifier");
        }
    }
}
