/*
 * Decodes whole documents from fixtures and checks the site attributes inside them, along with the
 * web icons, badge and privacy message that they carry. read() gives the envelope, attributes()
 * points into it, and the tests compare fields with literals or with expected JSON files. The
 * cases go from an empty dictionary, where the checked fields take their fallbacks, over a full
 * one, to broken ones that must fail with a given kind, path and source. Damage inside the icon
 * archive is the exception: it gives default icons instead of an error.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/project/TNBadge.h"
#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/SiteAttributes.h"
#include "TNProjectConverter/records/WebIcons.h"

#include "Platform/JSONCoding.h"
#include "Platform/PropertyListCoding.h"

#include <gtest/gtest.h>

using LegacyFixtures::Form;
using TNProjectConverter::Sandwich;
using TNProjectConverter::WebIcon;
using TNProjectConverter::WebIcons;
using TNProjectConverter::WebIconType;
using ErrorKind = Platform::DecodingError::Kind;
using Attributes = Sandwich::SiteAttributesDict;

namespace {

// The case name is also handed to the decoder as its source, which lets the failure test compare
// error.source() with the name of the case.
Sandwich read(const std::string& caseName, Form form)
{
    return Platform::PropertyListDecoder { caseName }.decode<Sandwich>(LegacyFixtures::bytes(caseName, form));
}

// The reference points into the envelope. Calling this on a temporary works only within one full
// expression, so a test that keeps the reference first stores the envelope in a variable. A
// document filling has to be present, as documentDict is not checked.
const Attributes& attributes(const Sandwich& envelope) { return envelope.documentDict->siteAttributes; }

std::string expectedFile(const std::string& name)
{
    return Platform::stringFromData(LegacyFixtures::readFile(std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/expected/" + name));
}

// Counts the calls made by the enumeration over the full length, one for each run of attributes;
// the attributes and ranges themselves are ignored.
std::size_t runCount(const Platform::AttributedText& text)
{
    std::size_t runs = 0;
    text.enumerateAttributes({ 0, text.length() }, [&](const auto&, auto) { ++runs; });
    return runs;
}

// True when no icon has any content. Each slot must also carry its own type, so icons stored in
// the wrong slot do not pass as defaults.
bool isDefault(const WebIcons& icons)
{
    for (WebIconType type : TNProjectConverter::allWebIconTypes) {
        const WebIcon& icon = icons[type];
        if (icon.type != type || icon.autoGenerate || icon.resourceIdentifier || icon.colorString || icon.image || icon.resource)
            return false;
    }
    return true;
}

}

TEST(SiteAttributes, AnEmptyDictionaryGivesEveryFallback)
{
    for (Form form : LegacyFixtures::bothForms) {
        SCOPED_TRACE(LegacyFixtures::name(form));
        auto envelope = read("sa_empty", form);
        const Attributes& a = attributes(envelope);
        EXPECT_EQ(a.overrideWebServerPort, 0);
        // These fields are optional, yet their fallback is a present text: an empty optional would
        // not equal a string and would fail here. The pointers avoid copying and let one loop
        // cover the fields.
        for (const std::optional<std::string>* text : { &a.projectNotes, &a.mostRecentlySelectedThemeStyle, &a.themeName, &a.baseURL,
                 &a.logoIdentifier, &a.logoAltText, &a.privacyMessageDismissButtonTitle, &a.twitterAccount, &a.siteLanguage, &a.siteDirection })
            EXPECT_EQ(*text, "");
        for (const std::string* text : { &a.uniqueBackupName, &a.title, &a.copyright, &a.email, &a.slogan, &a.contactText,
                 &a.defaultFileExtension, &a.css, &a.javascript, &a.header, &a.body, &a.bodyStart, &a.prefix })
            EXPECT_EQ(*text, "");
        // Unlike the optional texts above, these two stay absent when their keys are missing.
        EXPECT_FALSE(a.defaultExportDestination);
        EXPECT_FALSE(a.selectedPublishingDestination);
        // The fallback differs by flag: a missing key means true for this group and false for the
        // next. A new flag belongs in the loop that matches its fallback.
        for (bool flag : { a.autoStartWebServer, a.useTitle, a.useCopyright, a.addCopyrightMailto, a.obfuscateSiteEmailAddress, a.useSlogan,
                 a.cruftlessLinks, a.showBreadcrumbTrail, a.minifyExtraFiles, a.wantsXMLSiteMap, a.useCacheBusting, a.consolidateCSSFiles })
            EXPECT_TRUE(flag);
        for (bool flag : { a.changedCSS, a.changedJavascript, a.changedHeader, a.changedBody, a.changedBodyStart, a.changedPrefix,
                 a.anonymiseThirdPartyRequests, a.showPrivacyMessage, a.rememberPrivacyMessageDismissed, a.useSocialTags, a.publishSettingsConfigured })
            EXPECT_FALSE(flag);
        EXPECT_FALSE(a.badge);
        EXPECT_FALSE(a.privacyMessage);
        EXPECT_FALSE(a.defaultExportDestinationBookmark);
        EXPECT_TRUE(isDefault(a.webIcons));
        EXPECT_TRUE(a.metaTags.empty());
        EXPECT_TRUE(a.publishingDestinations.empty());
    }
}

TEST(SiteAttributes, EveryKeyIsRead)
{
    // Only the binary form is read here. The ASSERT lines below guard the indexing and
    // dereferencing that follow them.
    auto envelope = read("sa_full", Form::binary);
    const Attributes& a = attributes(envelope);
    EXPECT_EQ(a.overrideWebServerPort, 8080);
    EXPECT_FALSE(a.autoStartWebServer);
    EXPECT_EQ(a.projectNotes, "notes");
    EXPECT_EQ(a.mostRecentlySelectedThemeStyle, "Dark");
    EXPECT_EQ(a.title, "My Site");
    EXPECT_TRUE(a.useTitle);
    EXPECT_FALSE(a.useCopyright);
    EXPECT_EQ(a.defaultFileExtension, "php");
    EXPECT_EQ(a.css, "body{}");
    EXPECT_TRUE(a.changedCSS);
    EXPECT_EQ(a.body, "<p>");
    EXPECT_EQ(a.bodyStart, "<div>");
    EXPECT_EQ(a.prefix, "<?php");
    EXPECT_EQ(a.logoIdentifier, "LOGO");
    EXPECT_TRUE(a.anonymiseThirdPartyRequests);
    EXPECT_EQ(a.privacyMessageDismissButtonTitle, "OK");
    EXPECT_EQ(a.twitterAccount, "@ann");
    EXPECT_EQ(a.siteDirection, "ltr");
    EXPECT_EQ(a.defaultExportDestination, "/Users/ann/Export");
    EXPECT_EQ(a.defaultExportDestinationBookmark, (Platform::Data { 0x0a, 0x0b }));
    EXPECT_EQ(a.selectedPublishingDestination, "Production");
    ASSERT_EQ(a.publishingDestinations.size(), 2u);
    EXPECT_EQ(a.publishingDestinations[0].label, "Production");
    ASSERT_TRUE(a.badge);
    EXPECT_EQ(a.badge->text, "Made with care");
    EXPECT_EQ(a.badge->position, TNProjectConverter::TNBadgePosition::topRight);
    ASSERT_TRUE(a.privacyMessage);
    EXPECT_EQ(runCount(*a.privacyMessage), 3u);
    EXPECT_EQ(a.webIcons.large.resourceIdentifier, "RES-large");
}

TEST(SiteAttributes, KeysAndFlags)
{
    // The field's own name is not its stored key, as the codingKey lookups below show, so a value
    // filed under that name is ignored and the fallback stays.
    EXPECT_EQ(attributes(read("sa_extension_named", Form::xml)).defaultFileExtension, "");
    EXPECT_EQ(attributes(read("sa_extension_empty_key", Form::xml)).defaultFileExtension, "php");
    EXPECT_EQ(attributes(read("sa_extension_empty_key", Form::binary)).defaultFileExtension, "php");
    auto untitled = read("sa_title_unused", Form::binary);
    EXPECT_FALSE(attributes(untitled).useTitle);
    EXPECT_FALSE(attributes(untitled).useSocialTags);

    // Adding or removing a coding key changes this count. The lookups take the stored key in its
    // exact case and not the member name: "TitleText" finds title, while "titleText" finds
    // nothing.
    EXPECT_EQ(Attributes::keys.size(), 54u);
    EXPECT_EQ(Attributes::codingKey(""), Attributes::DocumentCodingKeys::defaultFileExtension);
    EXPECT_EQ(Attributes::codingKey("TitleText"), Attributes::DocumentCodingKeys::title);
    EXPECT_FALSE(Attributes::codingKey("titleText"));
    EXPECT_FALSE(Attributes::codingKey("defaultFileExtension"));
    EXPECT_EQ(Sandwich::StacksDict::codingKey("stacks3"), Sandwich::StacksDict::StacksCodingKeys::stacks3);
    EXPECT_FALSE(Sandwich::StacksDict::codingKey("Stacks3"));
}

TEST(SiteAttributes, ArchivedValues)
{
    for (Form form : LegacyFixtures::bothForms) {
        SCOPED_TRACE(LegacyFixtures::name(form));
        // The icons fall back silently, whatever is wrong with their archive.
        for (const char* name : { "sa_icons_random", "sa_icons_empty", "sa_icons_array", "sa_icons_not_package" })
            EXPECT_TRUE(isDefault(attributes(read(name, form)).webIcons)) << name;

        // Declared by value, so the message is copied out before the temporary envelope ends with
        // this statement.
        auto message = attributes(read("sa_privacy", form)).privacyMessage;
        ASSERT_TRUE(message);
        // The text mixes character widths on purpose of the check: in UTF-8 the umlaut takes two
        // bytes and the emoji four, while in UTF-16 they take one unit and two. A mix-up of the
        // two ways of counting would shift the run boundaries.
        EXPECT_EQ(message->utf8(), "Hello w\u00f6rld \U0001F600 end");
        EXPECT_EQ(runCount(*message), 3u);
        // A missing root leaves the message absent without an error, whereas sa_privacy_string in
        // the next test fails at "PrivacyMessage.root".
        EXPECT_FALSE(attributes(read("sa_privacy_no_root", form)).privacyMessage);
    }
}

TEST(SiteAttributes, FailuresNameTheFieldFromTheEnvelope)
{
    const std::string base = "SandwichFillings[0].Dictionary.SiteAttributes.";
    // Decoding stops at the first bad field, so with two bad ones the path depends on the order of
    // reading; moving a read in the decoder can change the expected paths here. The silent
    // fallback for icons covers only the content of the archive: a value of the wrong type under
    // "iconPackage" still fails.
    const std::vector<std::tuple<std::string, ErrorKind, std::string>> cases {
        { "sa_title_number", ErrorKind::typeMismatch, base + "TitleText" },
        { "sa_icons_text", ErrorKind::typeMismatch, base + "iconPackage" },
        // The earlier in reading order: "globalBodyStart" is read before "globalBody".
        { "sa_two_mistyped", ErrorKind::typeMismatch, base + "globalBodyStart" },
        // The icon package is read last.
        { "sa_icons_and_title_mistyped", ErrorKind::typeMismatch, base + "twitterAccount" },
        { "sa_badge_invalid", ErrorKind::dataCorrupted, base + "badge" },
        { "sa_badge_not_badge", ErrorKind::typeMismatch, base + "badge" },
        // The unarchiver's errors go on from the key.
        { "sa_privacy_string", ErrorKind::dataCorrupted, base + "PrivacyMessage.root" },
        { "sa_privacy_random", ErrorKind::dataCorrupted, base + "PrivacyMessage" },
        { "stacks_string", ErrorKind::typeMismatch, "SandwichFillings[0].Dictionary.stacks3" },
    };
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, kind, path] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            try {
                read(name, form);
                ADD_FAILURE() << "decoded";
            } catch (const Platform::DecodingError& error) {
                EXPECT_EQ(error.kind(), kind) << error.what();
                EXPECT_EQ(Platform::describe(error.codingPath()), path) << error.what();
                // The source must come through even for errors that arise inside a nested archive,
                // such as those of the privacy message.
                EXPECT_EQ(error.source(), name);
            }
        }
    }
    // An empty dictionary still gives a stacks record, but one whose four fields are all absent.
    auto stacks = read("stacks_empty", Form::xml).stacksDict;
    EXPECT_FALSE(stacks->build || stacks->stacks3 || stacks->partialData || stacks->version);
}

TEST(WebIcons, PackageConversion)
{
    // The icons are copied out, as the envelope they come from is a temporary.
    auto icons = attributes(read("sa_full", Form::xml)).webIcons;
    // "large" has everything; "Large" and "favicon" are no icon names.
    EXPECT_EQ(icons.large.resourceIdentifier, "RES-large");
    EXPECT_EQ(icons.large.colorString, "#112233");
    ASSERT_TRUE(icons.large.image);
    // The image is kept as an archived record, so its class is checked by name.
    EXPECT_TRUE(icons.large.image->record.isKindOf("NSImage"));
    EXPECT_EQ(icons.pinnedTab.type, WebIconType::pinnedTab);
    EXPECT_EQ(icons.pinnedTab.resourceIdentifier, "RES-pin");
    EXPECT_EQ(icons.pinnedTab.colorString, "#000000");
    // A colour outside "userInfo" is no colour.
    EXPECT_EQ(icons.faviconSmall.resourceIdentifier, "RES-small");
    // The missing colour does not affect the rest of the icon: its resource identifier was still
    // read.
    EXPECT_FALSE(icons.faviconSmall.colorString);
    // A number is no resource identifier; the image and colour stay.
    EXPECT_FALSE(icons.medium.resourceIdentifier);
    EXPECT_TRUE(icons.medium.image);
    EXPECT_EQ(icons.medium.colorString, "#445566");
    EXPECT_FALSE(icons.small.resourceIdentifier);
    EXPECT_FALSE(icons.faviconLarge.resourceIdentifier);
    for (WebIconType type : TNProjectConverter::allWebIconTypes)
        EXPECT_EQ(icons[type].type, type);

    // Comparing the complete JSON also covers fields that have no check of their own above. The
    // expected files end in a newline, which is added to the encoder's text.
    EXPECT_EQ(Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(icons) + "\n", expectedFile("web-icons-filled.json"));
    EXPECT_EQ(Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(WebIcons {}) + "\n", expectedFile("web-icons-default.json"));
}

TEST(WebIcons, TypesByRawValue)
{
    // Raw values 0 to 6 must each have a type, as the optional is dereferenced unchecked, and must
    // convert back to the same number. The values on either side, -1 and 7, have none.
    for (std::int64_t raw = 0; raw <= 6; ++raw)
        EXPECT_EQ(static_cast<std::int64_t>(*TNProjectConverter::webIconType(raw)), raw);
    EXPECT_FALSE(TNProjectConverter::webIconType(7));
    EXPECT_FALSE(TNProjectConverter::webIconType(-1));
    // Package names do not follow one pattern: pinnedTab ends in "_icon" and faviconMedium does
    // not, so they cannot be derived from the enumerators.
    EXPECT_EQ(TNProjectConverter::packageName(WebIconType::pinnedTab), "pinned_tab_icon");
    EXPECT_EQ(TNProjectConverter::packageName(WebIconType::faviconMedium), "favicon_medium");
}
