/*
 * Decodes page attribute records from fixture property lists and checks defaults, conversions and
 * refusals. The main test pairs each fixture with a check function; it decodes the fixture in both
 * stored forms, verifies the time stamp expected on every record, then runs the check. The failure
 * test expects a DecodingError instead, with the kind of the fault and the path of the offending
 * key.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/records/PageAttributes.h"

#include "Platform/PropertyListCoding.h"

#include <gtest/gtest.h>

#include <functional>

using LegacyFixtures::Form;
using TNProjectConverter::Sandwich;
using TNProjectConverter::TNMetaTag;
using TNProjectConverter::TNZProject::Encoding;
using Kind = Platform::DecodingError::Kind;

namespace {

Sandwich::PageAttributesDict decode(const std::string& caseName, Form form)
{
    return Platform::PropertyListDecoder {}.decode<Sandwich::PageAttributesDict>(LegacyFixtures::bytes(caseName, form));
}

// Lists what a record holds when its dictionary supplies nothing usable; an empty fixture and one
// with ignored content must both match it. lastChangedDate is left out because decoding stamps it
// with the current time.
void expectDefaults(const Sandwich::PageAttributesDict& r)
{
    // enabled and hidden are optionals, so this tests that they are empty, not that they hold
    // false; pa_enabled_false shows that a stored false gives a filled optional.
    EXPECT_FALSE(r.enabled);
    EXPECT_FALSE(r.hidden);
    EXPECT_FALSE(r.pluginHasPerformedMigrationToSharedData);
    EXPECT_TRUE(r.changedStatuses.empty());
    EXPECT_TRUE(r.credit);
    EXPECT_EQ(r.encoding, Encoding::unicode);
    EXPECT_EQ(r.expiryQuantity, 2u);
    EXPECT_EQ(r.filename, "");
    // A missing text takes one of two shapes: these members stay empty optionals, while filename,
    // sidebar and the custom texts become empty strings.
    EXPECT_FALSE(r.filenameExt || r.foldername || r.pluginFileExtension || r.pagePrefix || r.pageSuffix || r.sidebarTitle);
    EXPECT_FALSE(r.linkOpensInNewWindow);
    EXPECT_EQ(r.sidebar, "");
    EXPECT_TRUE(r.metaTags.empty());
    EXPECT_FALSE(r.metaDescription || r.openGraphTitle || r.openGraphDescription || r.openGraphImageIdentifier);
    // These switches default to on, so the false values expected in pa_full prove that they are
    // read.
    EXPECT_TRUE(r.shouldEnableRobotTags && r.shouldIndexPage && r.shouldFollowLinks && r.shouldEnableSocialTags);
    EXPECT_FALSE(r.useCustomSiteTitle || r.useCustomSlogan || r.useCustomCopyright);
    for (const std::string* text : { &r.customSiteTitle, &r.customSlogan, &r.customCopyright, &r.customCSS, &r.customJavaScript, &r.customHeader, &r.customBody })
        EXPECT_EQ(*text, "");
    EXPECT_FALSE(r.useCustomLanguage);
    EXPECT_EQ(r.customLanguage, "");
    EXPECT_EQ(r.customLanguageDirection, "");
    EXPECT_TRUE(r.useGlobalStyle);
    EXPECT_FALSE(r.expires);
    EXPECT_FALSE(r.lastExported);
}

}

TEST(PageAttributesDict, DecodesEachCase)
{
    const std::string defaultTemplate = "<meta property=\"{{name}}\" content=\"{{content}}\" />";
    // Guards the literal itself: a lost space or escape would change its length of 50 before a
    // fixture is compared.
    ASSERT_EQ(defaultTemplate.size(), 50u);
    // Credit is on when the key is missing or holds 1, and off for 0, 2 or false. An unknown
    // encoding falls back to unicode. The largest expiry quantity is 2^64 - 1, so the member must
    // be an unsigned 64-bit value, and a stored 0 is kept rather than replaced by the default 2.
    const std::vector<std::pair<std::string, std::function<void(const Sandwich::PageAttributesDict&)>>> cases {
        { "pa_empty", expectDefaults },
        { "pa_ignored", expectDefaults },
        { "pa_credit_one", [](auto& r) { EXPECT_TRUE(r.credit); } },
        { "pa_credit_zero", [](auto& r) { EXPECT_FALSE(r.credit); } },
        { "pa_credit_two", [](auto& r) { EXPECT_FALSE(r.credit); } },
        { "pa_credit_false", [](auto& r) { EXPECT_FALSE(r.credit); } },
        { "pa_encoding_upper", [](auto& r) { EXPECT_EQ(r.encoding, Encoding::unicode); } },
        { "pa_encoding_western", [](auto& r) { EXPECT_EQ(r.encoding, Encoding::western); } },
        { "pa_encoding_japanese", [](auto& r) { EXPECT_EQ(r.encoding, Encoding::japanese); } },
        { "pa_encoding_other", [](auto& r) { EXPECT_EQ(r.encoding, Encoding::unicode); } },
        { "pa_expiry_zero", [](auto& r) { EXPECT_EQ(r.expiryQuantity, 0u); } },
        { "pa_expiry_largest", [](auto& r) { EXPECT_EQ(r.expiryQuantity, 18446744073709551615ull); } },
        { "pa_enabled_false", [](auto& r) { EXPECT_EQ(r.enabled, std::optional<bool>(false)); EXPECT_FALSE(r.hidden); } },
        { "pa_meta_tags", [&](auto& r) {
             // The first tag comes out with empty content and the default template, the second
             // with an empty template that the default does not overwrite. The lambda holds
             // defaultTemplate by reference, which is valid because both live until the test ends.
             std::vector<TNMetaTag> expected { { "n3", "", defaultTemplate }, { "n4", "c4", "" } };
             EXPECT_EQ(r.metaTags, expected);
         } },
        { "pa_full", [](auto& r) {
             EXPECT_EQ(r.enabled, std::optional<bool>(true));
             EXPECT_EQ(r.hidden, std::optional<bool>(false));
             EXPECT_TRUE(r.pluginHasPerformedMigrationToSharedData);
             EXPECT_EQ(r.changedStatuses, (std::map<std::string, bool> { { "a", true }, { "b", false } }));
             EXPECT_EQ(r.encoding, Encoding::japanese);
             EXPECT_EQ(r.expiryQuantity, 7u);
             EXPECT_EQ(r.filename, "index");
             EXPECT_EQ(r.filenameExt, "php");
             EXPECT_EQ(r.foldername, "about");
             EXPECT_EQ(r.pluginFileExtension, "html");
             EXPECT_EQ(r.pagePrefix, "pre");
             EXPECT_EQ(r.pageSuffix, "suf");
             EXPECT_EQ(r.sidebar, "Side text");
             EXPECT_EQ(r.sidebarTitle, "Side");
             EXPECT_EQ(r.metaTags, (std::vector<TNMetaTag> { { "author", "Ann", "<meta name=\"{{name}}\" content=\"{{content}}\">" } }));
             EXPECT_EQ(r.metaDescription, "About us");
             EXPECT_EQ(r.openGraphTitle, "OG title");
             EXPECT_EQ(r.openGraphDescription, "OG description");
             EXPECT_EQ(r.openGraphImageIdentifier, "IMG-1");
             EXPECT_FALSE(r.shouldEnableRobotTags || r.shouldIndexPage || r.shouldFollowLinks || r.shouldEnableSocialTags);
             EXPECT_TRUE(r.useCustomSiteTitle && r.useCustomSlogan && r.useCustomCopyright);
             EXPECT_EQ(r.customSiteTitle, "Title");
             EXPECT_EQ(r.customSlogan, "Slogan");
             EXPECT_EQ(r.customCopyright, "(c) 2020");
             EXPECT_EQ(r.customCSS, "body { color: red; }");
             EXPECT_EQ(r.customJavaScript, "alert(1);");
             EXPECT_EQ(r.customHeader, "<link>");
             EXPECT_EQ(r.customBody, "<p>Body</p>");
             EXPECT_TRUE(r.useGlobalStyle);
             EXPECT_FALSE(r.expires || r.useCustomLanguage || r.linkOpensInNewWindow);
         } },
    };
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, check] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            // The stamp's exact value cannot be known, so it must lie between a clock reading
            // taken before decoding and one taken after it. Taking this first reading after
            // decode() would break the lower bound.
            auto before = Platform::Date::now();
            auto record = decode(name, form);
            ASSERT_TRUE(record.lastChangedDate);
            EXPECT_GE(*record.lastChangedDate, before);
            EXPECT_LE(*record.lastChangedDate, Platform::Date::now());
            check(record);
        }
    }
}

TEST(PageAttributesDict, MistypedKeysFailTheRecord)
{
    // A negative expiry is a number and so passes the type check, but it does not fit the unsigned
    // range: dataCorrupted, not typeMismatch. CreditTavrin accepts integers, whereas RobotsEnable
    // refuses them.
    const std::vector<std::tuple<std::string, Kind, std::string>> cases {
        { "pa_credit_text", Kind::typeMismatch, "CreditTavrin" },
        { "pa_expiry_negative", Kind::dataCorrupted, "ExpiryQuantity" },
        { "pa_expiry_text", Kind::typeMismatch, "ExpiryQuantity" },
        { "pa_robots_integer", Kind::typeMismatch, "RobotsEnable" },
        { "pa_sidebar_number", Kind::typeMismatch, "Sidebar" },
        { "pa_meta_tag_number", Kind::typeMismatch, "MetaTags[0].Content" },
        // "IndexFilename" comes before "Sidebar" in the record's key order.
        { "pa_two_mistyped", Kind::typeMismatch, "IndexFilename" },
    };
    for (Form form : LegacyFixtures::bothForms) {
        // Decoding stops at the first error, so with two bad keys the path names the one read
        // first.
        for (const auto& [name, kind, path] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            try {
                decode(name, form);
                ADD_FAILURE() << "decoded";
            } catch (const Platform::DecodingError& error) {
                EXPECT_EQ(error.kind(), kind) << error.what();
                EXPECT_EQ(Platform::describe(error.codingPath()), path);
            }
        }
    }
}
