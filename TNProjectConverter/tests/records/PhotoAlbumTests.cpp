/*
 * Reads named photo album fixtures through the property-list decoder and compares the outcome with
 * literals. Good fixtures sit in a table of name and check function, broken ones in a table of
 * name, error kind and coding path, and both tables are run for the XML and the binary form. The
 * last test goes the other way, from a decoded record to JSON text, which must match a stored file
 * and decode to an equal record. A missing optional is kept apart from an empty or false one
 * throughout.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/records/PhotoAlbum.h"

#include "Platform/PropertyListCoding.h"

#include <gtest/gtest.h>

#include <functional>

using LegacyFixtures::Form;
using TNProjectConverter::Sandwich;
using Kind = Platform::DecodingError::Kind;

namespace {

Sandwich::PhotoAlbumDict decode(const std::string& caseName, Form form)
{
    return Platform::PropertyListDecoder {}.decode<Sandwich::PhotoAlbumDict>(LegacyFixtures::bytes(caseName, form));
}

// The reference points into the caller's record, so that record has to outlive it. Throwing on a
// missing album keeps an empty optional from being dereferenced and ends the test with an
// exception.
const Sandwich::CustomAlbum& album(const Sandwich::PhotoAlbumDict& record)
{
    if (!record.photoData || !record.photoData->customAlbum)
        throw std::runtime_error("no album");
    return *record.photoData->customAlbum;
}

}

TEST(PhotoAlbum, DecodesEachCase)
{
    const std::vector<std::pair<std::string, std::function<void(const Sandwich::PhotoAlbumDict&)>>> cases {
        { "pal_empty", [](auto& r) { EXPECT_FALSE(r.photoData); } },
        { "pal_images_empty", [](auto& r) {
             // A fatal assertion in a check leaves only that lambda; the loop below then goes on
             // to the next case.
             ASSERT_TRUE(album(r).images);
             EXPECT_TRUE(album(r).images->empty());
             EXPECT_FALSE(album(r).description);
         } },
        { "pal_no_images", [](auto& r) {
             EXPECT_FALSE(album(r).images);
             EXPECT_EQ(album(r).description, "Holidays");
         } },
        { "pal_full", [](auto& r) {
             ASSERT_TRUE(album(r).images);
             ASSERT_EQ(album(r).images->size(), 2u);
             const auto& full = album(r).images->at(0);
             EXPECT_EQ(full.enabled, std::optional<bool>(false));
             EXPECT_EQ(full.originalPath, "/Users/ann/Pictures/sunset.jpg");
             // An image with nothing but its uuid set: equality with it shows that the second
             // image's other fields kept their defaults.
             Sandwich::PhotoAlbumImage minimal;
             minimal.uuid = "minimal";
             EXPECT_EQ(album(r).images->at(1), minimal);
         } },
    };
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, check] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            check(decode(name, form));
        }
    }
}

TEST(PhotoAlbum, AnImageFailsTheWholeAlbum)
{
    const std::vector<std::tuple<std::string, Kind, std::string>> cases {
        { "pal_lowercase_uuid", Kind::keyNotFound, "PhotoData.CustomAlbum.Images[1].UUID" },
        { "pal_enabled_string", Kind::typeMismatch, "PhotoData.CustomAlbum.Images[0].enabled" },
        { "pal_images_dictionary", Kind::typeMismatch, "PhotoData.CustomAlbum.Images" },
        { "pal_uuid_number", Kind::typeMismatch, "PhotoData.CustomAlbum.Images[0].UUID" },
    };
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, kind, path] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            try {
                decode(name, form);
                // Non-fatal, so a case that decodes by mistake does not stop the cases after it.
                ADD_FAILURE() << "decoded";
            } catch (const Platform::DecodingError& error) {
                EXPECT_EQ(error.kind(), kind) << error.what();
                EXPECT_EQ(Platform::describe(error.codingPath()), path);
            }
        }
    }
}

TEST(PhotoAlbum, EncodesTheSameKeysAndLeavesAbsentFieldsOut)
{
    auto record = decode("pal_full", Form::binary);
    auto expected = LegacyFixtures::readFile(std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/expected/photo-album.json");
    std::string text = Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(record);
    EXPECT_EQ(text + "\n", Platform::stringFromData(expected));

    // And back, through the JSON form.
    EXPECT_EQ(Platform::JSONDecoder {}.decode<Sandwich::PhotoAlbumDict>(text), record);

    // Only two fields are set, so a key written for another field, even with null, would break the
    // exact text below.
    Sandwich::PhotoAlbumImage image;
    image.uuid = "u";
    image.comment = "c";
    EXPECT_EQ(Platform::JSONEncoder {}.encodeToString(image), R"({"UUID":"u","comment":"c"})");
}
