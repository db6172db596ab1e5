/*
 * Decodes whole documents from fixtures and checks the publishing destinations found in their site
 * attributes. The helper goes from the root record down to the list, so a bad destination is seen
 * to fail the complete document, with a path that starts at the root. Good cases cover a
 * destination with the required keys alone and one with its optional fields filled. The last test
 * checks the lookups from raw numbers to enumerators without a fixture.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/PublishingDestinations.h"

#include "Platform/PropertyListCoding.h"

#include <gtest/gtest.h>

using LegacyFixtures::Form;
using TNProjectConverter::Sandwich;
using TNProjectConverter::TN8Project::PublishingDestination;
using ErrorKind = Platform::DecodingError::Kind;

namespace {

// Returns a copy of the list, since the envelope ends with this function. documentDict is
// dereferenced unchecked, so a fixture used here must contain a document filling. Decoding errors
// pass through to the caller.
std::vector<PublishingDestination> destinations(const std::string& caseName, Form form)
{
    auto envelope = Platform::PropertyListDecoder {}.decode<Sandwich>(LegacyFixtures::bytes(caseName, form));
    return envelope.documentDict->siteAttributes.publishingDestinations;
}

}

TEST(PublishingDestinations, RequiredKeysAlone)
{
    for (Form form : LegacyFixtures::bothForms) {
        SCOPED_TRACE(LegacyFixtures::name(form));
        auto list = destinations("pd_required", form);
        ASSERT_EQ(list.size(), 1u);
        const auto& d = list[0];
        EXPECT_EQ(d.type, TNProjectConverter::TNBookmarkType::ftp);
        EXPECT_FALSE(d.anonymous);
        EXPECT_TRUE(d.ignoreCertificateErrors);
        EXPECT_EQ(d.connectionMode, TNProjectConverter::TNConnectMode::passive);
        EXPECT_EQ(d.useSSLOption, 2);
        EXPECT_EQ(d.backupFrequency, TNProjectConverter::TNBackupFrequency::oncePerDay);
        EXPECT_TRUE(d.hasPublishedContent);
        // Tests presence, not value: an automaticallyConfigured that is present but false would
        // fail here as well.
        EXPECT_FALSE(d.label || d.path || d.user || d.server || d.maxConnections || d.websiteAddress || d.automaticallyConfigured
            || d.fileSystemPathBookmark || d.lastBackup || d.serverConfigurationVersions);

        // "Label" is not "label": an optional key in another case is simply missing.
        EXPECT_FALSE(destinations("pd_upper_label", form).at(0).label);
        // An empty list of versions in the file stays a present, empty list, unlike the missing
        // key above, which leaves the optional empty.
        auto versions = destinations("pd_empty_versions", form).at(0).serverConfigurationVersions;
        ASSERT_TRUE(versions);
        EXPECT_TRUE(versions->empty());
        EXPECT_TRUE(destinations("pd_empty", form).empty());
        EXPECT_TRUE(destinations("sa_empty", form).empty());
    }
}

TEST(PublishingDestinations, EveryField)
{
    auto d = destinations("pd_full", Form::binary).at(0);
    EXPECT_EQ(d.label, "Production");
    EXPECT_EQ(d.path, "/var/www");
    EXPECT_EQ(d.user, "ann");
    EXPECT_EQ(d.server, "ftp.example.com");
    EXPECT_EQ(d.maxConnections, 4);
    EXPECT_EQ(d.websiteAddress, "https://example.com");
    // An empty optional does not equal false, so this also requires the key to have been read.
    EXPECT_EQ(d.automaticallyConfigured, false);
    EXPECT_EQ(d.fileSystemPathBookmark, (Platform::Data { 1, 2, 3 }));
    ASSERT_TRUE(d.lastBackup);
    ASSERT_TRUE(d.serverConfigurationVersions);
    ASSERT_EQ(d.serverConfigurationVersions->size(), 2u);
    EXPECT_EQ(d.serverConfigurationVersions->at(0).title, ".htaccess");
    EXPECT_EQ(d.serverConfigurationVersions->at(0).contents, "Options -Indexes");
    // The date of a version is a plain number whose fraction must survive. A property-list date in
    // its place is a typeMismatch, as pd_date_as_date shows below.
    EXPECT_EQ(d.serverConfigurationVersions->at(0).date, 1650000000.5);
    EXPECT_FALSE(d.serverConfigurationVersions->at(1).title);
    EXPECT_EQ(d.serverConfigurationVersions->at(1).date, 1600000000.0);

    EXPECT_EQ(PublishingDestination::codingKey("serverConfigurationVersions"), PublishingDestination::CodingKeys::serverConfigurationVersions);
    // Lookup is by exact case: the key is "type", so "Type" finds nothing.
    EXPECT_FALSE(PublishingDestination::codingKey("Type"));
}

TEST(PublishingDestinations, AMalformedDestinationFailsTheRootRecord)
{
    const std::string list = "SandwichFillings[0].Dictionary.SiteAttributes.PublishingDestinations";
    // A number without an enumerator is dataCorrupted, not typeMismatch: its type is right, but
    // its value is not. Indexes count from zero, so the third of three destinations gives a path
    // ending in "PublishingDestinations[2].type", and the two before it do not save the document.
    const std::vector<std::tuple<std::string, ErrorKind, std::string>> cases {
        { "pd_type_five", ErrorKind::dataCorrupted, list + "[0].type" },
        { "pd_mode_three", ErrorKind::dataCorrupted, list + "[0].connectionMode" },
        { "pd_backup_negative", ErrorKind::dataCorrupted, list + "[0].backupFrequency" },
        { "pd_date_as_date", ErrorKind::typeMismatch, list + "[0].serverConfigurationVersions[0].date" },
        { "pd_upper_type", ErrorKind::keyNotFound, list + "[0].type" },
        { "pd_no_type_anonymous_text", ErrorKind::keyNotFound, list + "[0].type" },
        { "pd_three_third_broken", ErrorKind::keyNotFound, list + "[2].type" },
        { "pd_not_dictionary", ErrorKind::typeMismatch, list + "[0]" },
    };
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, kind, path] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            try {
                destinations(name, form);
                // Non-fatal, so the remaining cases and the other form still run.
                ADD_FAILURE() << "decoded";
            } catch (const Platform::DecodingError& error) {
                EXPECT_EQ(error.kind(), kind) << error.what();
                EXPECT_EQ(Platform::describe(error.codingPath()), path) << error.what();
            }
        }
    }
}

TEST(PublishingDestinations, EnumerationsByRawValue)
{
    // These lookups return an empty optional for a number outside their range. Type 5, mode 3 and
    // backup frequency -1 have no enumerator here, which matches the three dataCorrupted cases in
    // the test above.
    EXPECT_EQ(TNProjectConverter::bookmarkType(4), TNProjectConverter::TNBookmarkType::s3);
    EXPECT_EQ(TNProjectConverter::bookmarkType(3), TNProjectConverter::TNBookmarkType::ftp_StartTLS);
    EXPECT_FALSE(TNProjectConverter::bookmarkType(5));
    EXPECT_EQ(TNProjectConverter::connectMode(0), TNProjectConverter::TNConnectMode::extendedPassive);
    EXPECT_FALSE(TNProjectConverter::connectMode(3));
    EXPECT_EQ(TNProjectConverter::backupFrequency(3), TNProjectConverter::TNBackupFrequency::oncePerWeek);
    EXPECT_FALSE(TNProjectConverter::backupFrequency(-1));
}
