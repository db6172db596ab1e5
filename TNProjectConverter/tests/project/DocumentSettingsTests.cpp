#include "support/LegacyFixtures.h"

#include "TNProjectConverter/project/DocumentSettings.h"
#include "TNProjectConverter/reader/ProjectFile.h"
#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/PageAttributes.h"
#include "TNProjectConverter/records/SiteAttributes.h"

#include "Platform/Base64.h"
#include "Platform/JSONCoding.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace TNProjectConverter;
using namespace TNProjectConverter::TNZProject;
using Platform::JSON;

namespace {

template <typename T>
JSON json(const T& value)
{
    return Platform::JSONEncoder {}.encodeToJSON(value);
}

// Keeps the object's iteration order, so comparing the result with a vector pins the order of the
// keys as well as their names.
std::vector<std::string> keys(const JSON& object)
{
    std::vector<std::string> result;
    for (const auto& [key, value] : object.items())
        result.push_back(key);
    return result;
}

struct FixedCopyright {
    FixedCopyright(int year, std::string name) { setCopyrightSource({ [year] { return year; }, [name] { return name; } }); }
    ~FixedCopyright() { setCopyrightSource({}); }
};

// The file has a document dictionary even if edit does nothing. That sets it apart from a plain
// TN8Project::File, for which the conversions fall back to new records.
TN8Project::File legacyFile(const std::function<void(Sandwich::SiteAttributesDict&)>& edit)
{
    auto document = std::make_shared<Sandwich::DocumentDict>();
    edit(document->siteAttributes);
    TN8Project::File file;
    file.sandwich.documentDict = document;
    return file;
}

// Leaves maxConnections and automaticallyConfigured unset, so that the conversion's own fallbacks,
// 6 and false, show up in the result.
TN8Project::PublishingDestination legacyDestination()
{
    TN8Project::PublishingDestination d;
    d.type = TNBookmarkType::sftp;
    d.user = "ann";
    d.server = "sftp.example.com";
    d.ignoreCertificateErrors = true;
    d.useSSLOption = 3;
    d.backupFrequency = TNBackupFrequency::oncePerWeek;
    return d;
}

// Holds enough for a destination to decode, without the optional identifier and lastBackup. It is
// parsed anew on each call, so one row's edit cannot reach the next row.
JSON requiredDestination()
{
    return JSON::parse(R"({"type": 1, "maxConnections": 4, "anonymous": false, "enablePublicKeyAuthentication": true,
        "ignoreCertificateErrors": false, "connectionMode": 2, "useSSLOption": 2, "backupFrequency": 1,
        "hasPublishedContent": false, "automaticallyConfigured": true, "serverConfigurationVersions": []})");
}

}

TEST(DocumentSettings, NewDocumentRecords)
{
    FixedCopyright fixed(2031, "Site Owner");
    EXPECT_EQ(keys(json(ProjectSettings {})), (std::vector<std::string> { "autoStartWebServer", "uniqueBackupName" }));
    // The backup name is generated per record, so two defaults must differ and only the shape can
    // be matched: an uppercase UUID followed by _tnbackup.
    std::string first = ProjectSettings {}.uniqueBackupName, second = ProjectSettings {}.uniqueBackupName;
    EXPECT_NE(first, second);
    for (const auto& name : { first, second })
        EXPECT_TRUE(std::regex_match(name, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}_tnbackup"))) << name;

    JSON site = json(SiteSettings {});
    EXPECT_EQ(site, JSON::parse(R"({"title": "My Website", "useTitle": true, "copyright": "\u00a9 2031 Site Owner",
        "useCopyright": true, "email": "", "addCopyrightMailto": true, "obfuscateSiteEmailAddress": true,
        "slogan": "Changing the world, one site at a time\u2026", "useSlogan": true, "contactText": "Contact Me",
        "cruftlessLinks": true, "showBreadcrumbTrail": false, "defaultFileExtension": "html", "minifyExtraFiles": true,
        "wantsXMLSiteMap": true, "useCacheBusting": true, "consolidateCSSFiles": true})"));
    // baseURL is not among the 17 keys, because an unset optional is left out and not written as
    // null.
    EXPECT_EQ(site.size(), 17u);
    // The size counts UTF-8 bytes: 38 for the ASCII text plus 3 for the closing ellipsis.
    EXPECT_EQ(site["slogan"].get<std::string>().size(), 41u);
    {
        FixedCopyright nameless(2031, "");
        // An empty name still leaves the space after the year.
        EXPECT_EQ(SiteSettings {}.copyright, "\u00A9 2031 ");
    }

    JSON images = json(SiteImages {});
    EXPECT_EQ(keys(images), (std::vector<std::string> { "webIcons" }));
    EXPECT_EQ(keys(images["webIcons"]), (std::vector<std::string> { "large", "medium", "small", "pinnedTab", "faviconLarge", "faviconMedium", "faviconSmall" }));
    // The number follows the key order checked above, from 0 for large to 6 for faviconSmall, so
    // reordering the icons fails here too.
    int type = 0;
    for (const auto& [name, icon] : images["webIcons"].items())
        EXPECT_EQ(icon, (JSON { { "type", type++ }, { "autoGenerate", false } })) << name;

    EXPECT_EQ(keys(json(PrivacySettings {})), (std::vector<std::string> { "anonymiseThirdPartyRequests", "showPrivacyMessage", "rememberPrivacyMessageDismissed" }));
    EXPECT_EQ(json(SocialSettings {}), JSON::parse(R"({"useSocialTags": true})"));
    EXPECT_EQ(json(PublishingSettings {}), JSON::parse(R"({"publishSettingsConfigured": false, "publishingDestinations": []})"));
}

TEST(DocumentSettings, DestinationsDecodeAndEncode)
{
    struct Row {
        const char* name;
        std::function<void(JSON&)> edit;
        std::optional<std::string> errorKey; // the key a failing decode names
        // Called only for rows that decode. Failing rows leave it empty, and calling an empty
        // std::function would throw, which is why the loop continues before reaching it.
        std::function<void(const PublishingDestination&)> check;
    };
    // Several rows sit on the edges of the enum ranges: type 4 and backupFrequency 3 decode, while
    // type 5, backupFrequency 4 and connectionMode 3 are refused.
    const Row rows[] {
        { "no identifier", [](JSON&) {}, std::nullopt, [](const PublishingDestination& d) { EXPECT_FALSE(d.identifier); } },
        { "no maxConnections", [](JSON& j) { j.erase("maxConnections"); }, "maxConnections", {} },
        { "type 4", [](JSON& j) { j["type"] = 4; }, std::nullopt, [](const PublishingDestination& d) { EXPECT_EQ(d.type, TNBookmarkType::s3); } },
        { "type 5", [](JSON& j) { j["type"] = 5; }, "type", {} },
        { "connectionMode 3", [](JSON& j) { j["connectionMode"] = 3; }, "connectionMode", {} },
        { "backupFrequency 3", [](JSON& j) { j["backupFrequency"] = 3; }, std::nullopt,
            [](const PublishingDestination& d) { EXPECT_EQ(d.backupFrequency, TNBackupFrequency::oncePerWeek); } },
        { "backupFrequency 4", [](JSON& j) { j["backupFrequency"] = 4; }, "backupFrequency", {} },
        { "lastBackup", [](JSON& j) { j["lastBackup"] = 12.5; j["identifier"] = "D-1"; }, std::nullopt,
            [](const PublishingDestination& d) {
                EXPECT_EQ(d.identifier, "D-1");
                EXPECT_EQ(json(d)["lastBackup"], 12.5);
            } },
        { "without lastBackup", [](JSON&) {}, std::nullopt, [](const PublishingDestination& d) { EXPECT_FALSE(json(d).contains("lastBackup")); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        JSON input = requiredDestination();
        row.edit(input);
        if (row.errorKey) {
            try {
                Platform::JSONDecoder {}.decode<PublishingDestination>(input);
                ADD_FAILURE() << "decoded";
            } catch (const Platform::DecodingError& error) {
                // Has to stop the test on an empty path, since calling back() on it would be
                // undefined.
                ASSERT_FALSE(error.codingPath().empty());
                EXPECT_EQ(error.codingPath().back().stringValue, *row.errorKey);
            }
            continue;
        }
        row.check(Platform::JSONDecoder {}.decode<PublishingDestination>(input));
    }
}

TEST(SiteAttributesConversion, BaseAddressCleanUp)
{
    const std::pair<const char*, const char*> rows[] {
        { "http:///H/", "http://H" },
        { "https:::////H///", "https://H" },
        { "//H/", "H" },
        { "H/blog/", "H/blog" },
        { "HTTP://H/", "HTTP://H" },
        { "http:/H", "http:/H" },
        { "https://", "https:" },
        { "", "" },
    };
    for (const auto& [before, after] : rows)
        EXPECT_EQ(normalisedBaseURL(before), after) << before;

    // The legacy cruftlessLinks is set to false to show that it is not carried over: the converted
    // value is true regardless.
    auto file = legacyFile([](Sandwich::SiteAttributesDict& s) { s.baseURL = ""; s.cruftlessLinks = false; });
    auto site = SiteSettings::fromLegacy(file);
    EXPECT_EQ(site.baseURL, ""); // present, though empty
    EXPECT_TRUE(site.cruftlessLinks);
    EXPECT_FALSE(SiteSettings::fromLegacy(legacyFile([](auto&) {})).baseURL);
}

TEST(SiteAttributesConversion, WithoutDocumentFillingRecordsAreNew)
{
    FixedCopyright fixed(2031, "Site Owner");
    TN8Project::File file;
    auto defaults = std::make_shared<Sandwich::PageAttributesDict>();
    // Meta tags in the default page attributes must not matter on their own: without a document
    // dictionary they are ignored like the rest.
    defaults->metaTags = { TNMetaTag("a", "1", "<meta>") };
    file.defaultAttributesSandwich.pageAttributesDict = defaults;

    auto project = json(ProjectSettings::fromLegacy(file));
    // The generated name differs on each conversion, so it is taken out before comparing.
    project.erase("uniqueBackupName");
    EXPECT_EQ(project, JSON::parse(R"({"autoStartWebServer": false})"));
    EXPECT_EQ(json(SiteSettings::fromLegacy(file)), json(SiteSettings {}));
    EXPECT_EQ(json(SiteGlobals::fromLegacy(file)), json(SiteGlobals {}));
    EXPECT_EQ(json(SiteImages::fromLegacy(file)), json(SiteImages {}));
    EXPECT_EQ(json(PrivacySettings::fromLegacy(file)), json(PrivacySettings {}));
    EXPECT_EQ(json(SocialSettings::fromLegacy(file)), json(SocialSettings {}));
    EXPECT_EQ(json(LocalizationSettings::fromLegacy(file)), json(LocalizationSettings {}));
    EXPECT_EQ(json(PublishingSettings::fromLegacy(file)), json(PublishingSettings {}));
    EXPECT_TRUE(SiteGlobals::fromLegacy(file).metaTags.empty());
}

TEST(SiteAttributesConversion, FieldsByName)
{
    auto file = legacyFile([](Sandwich::SiteAttributesDict& s) {
        s.body = "BODY";
        s.changedBody = true;
        s.bodyStart = "START";
        // Zero and the empty string below count as values, not as absence, and must reach the
        // written JSON.
        s.overrideWebServerPort = 0;
        s.projectNotes = "";
        s.uniqueBackupName = "legacy_backup";
        s.twitterAccount = "@x";
        s.siteLanguage = "de";
        s.logoIdentifier = "LOGO";
    });
    auto globals = SiteGlobals::fromLegacy(file);
    EXPECT_EQ(globals.body, "BODY");
    EXPECT_TRUE(globals.changedBody);
    EXPECT_EQ(globals.bodyStart, "START");
    EXPECT_FALSE(globals.changedBodyStart);
    EXPECT_TRUE(globals.metaTags.empty()); // no page-attributes filling in the defaults

    // autoStartWebServer is true although the edit never set it, whereas a file without a document
    // gives false. The legacy backup name is kept and no new one is generated.
    EXPECT_EQ(json(ProjectSettings::fromLegacy(file)), JSON::parse(R"({"overrideWebServerPort": 0, "autoStartWebServer": true,
        "projectNotes": "", "uniqueBackupName": "legacy_backup"})"));
    EXPECT_EQ(SocialSettings::fromLegacy(file).twitterAccount, "@x");
    // A legacy document that says nothing about social tags gives false, while a new
    // SocialSettings starts with true.
    EXPECT_FALSE(SocialSettings::fromLegacy(file).useSocialTags);
    EXPECT_EQ(LocalizationSettings::fromLegacy(file).siteLanguage, "de");
    EXPECT_EQ(SiteImages::fromLegacy(file).logoIdentifier, "LOGO");

    auto defaults = std::make_shared<Sandwich::PageAttributesDict>();
    // Listing "b" before "a" shows that the tags keep their legacy order and are not sorted.
    defaults->metaTags = { TNMetaTag("b", "2", "t2"), TNMetaTag("a", "1", "t1") };
    file.defaultAttributesSandwich.pageAttributesDict = defaults;
    EXPECT_EQ(SiteGlobals::fromLegacy(file).metaTags, defaults->metaTags);
}

TEST(SiteAttributesConversion, Destinations)
{
    auto legacy = legacyDestination();
    TN8Project::ServerConfigurationFile version;
    version.title = "htaccess";
    version.date = 0;
    legacy.serverConfigurationVersions = std::vector { version };
    auto file = legacyFile([&](Sandwich::SiteAttributesDict& s) {
        s.publishingDestinations = { legacy, legacy };
        s.selectedPublishingDestination = "LEGACY-SELECTED";
    });
    auto once = PublishingSettings::fromLegacy(file);
    auto twice = PublishingSettings::fromLegacy(file);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(once.publishingDestinations.size(), 2u);
    const auto& d = once.publishingDestinations[0];
    EXPECT_EQ(d.maxConnections, 6);
    EXPECT_FALSE(d.automaticallyConfigured);
    EXPECT_EQ(d.userName, "ann");
    EXPECT_TRUE(d.ignoreCertificateErrors);
    EXPECT_EQ(d.useSSLOption, 3);
    JSON written = json(d);
    // The legacy date 0 counts from the start of 1970 and the written one from the start of 2001,
    // 11323 days later: 11323 * 86400 = 978307200 seconds, hence the negative value.
    EXPECT_EQ(written["serverConfigurationVersions"], JSON::parse(R"([{"title": "htaccess", "date": -978307200}])"));
    EXPECT_FALSE(written.contains("user"));
    // Identifiers are made afresh per destination and per conversion, so two equal destinations
    // converted twice must give four different values.
    std::set<std::string> identifiers { *once.publishingDestinations[0].identifier, *once.publishingDestinations[1].identifier,
        *twice.publishingDestinations[0].identifier, *twice.publishingDestinations[1].identifier };
    EXPECT_EQ(identifiers.size(), 4u);
    EXPECT_EQ(once.selectedPublishingDestination, "LEGACY-SELECTED");
    EXPECT_EQ(twice.selectedPublishingDestination, "LEGACY-SELECTED");

    // An explicit 0 is kept. The fallback of 6 applies just where the legacy destination sets no
    // value.
    legacy.maxConnections = 0;
    legacy.automaticallyConfigured = true;
    PublishingDestination kept(legacy);
    EXPECT_EQ(kept.maxConnections, 0);
    EXPECT_TRUE(kept.automaticallyConfigured);
}

TEST(SiteAttributesConversion, PrivacyMessageReadsBackWithPython)
{
    auto file = legacyFile([](Sandwich::SiteAttributesDict& s) {
        s.privacyMessage = Platform::AttributedText("We use cookies.");
        s.showPrivacyMessage = true;
    });
    JSON written = json(PrivacySettings::fromLegacy(file));
    ASSERT_TRUE(written.contains("archivablePrivacyMessage"));
    // The message is written as an archive wrapped in base64, so the test unwraps it in reverse
    // and lets Python read the archive, which shows that another reader than this program can open
    // it.
    auto bytes = Platform::base64Decoded(written["archivablePrivacyMessage"].get<std::string>());
    ASSERT_TRUE(bytes);
    JSON plain = LegacyFixtures::readArchiveWithPython(*bytes);
    EXPECT_NE(plain.dump().find("We use cookies."), std::string::npos) << plain.dump();
    EXPECT_FALSE(json(PrivacySettings::fromLegacy(legacyFile([](auto&) {}))).contains("archivablePrivacyMessage"));
}
