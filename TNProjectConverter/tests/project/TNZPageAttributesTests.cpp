/*
 * Checks how the attributes of a converted page are made from a legacy page and written as JSON. A
 * page without a record gives the defaults; otherwise a decoded fixture record is hung on an
 * otherwise empty page and the constructor reads it. The last test covers the numbers behind the
 * enumerations, both through the decoder and through the lookup functions.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/project/TNZPageAttributes.h"
#include "TNProjectConverter/reader/Page.h"
#include "TNProjectConverter/records/PageAttributes.h"

#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"
#include "Platform/PropertyListCoding.h"

#include <gtest/gtest.h>

using LegacyFixtures::Form;
using TNProjectConverter::Sandwich;
using TNProjectConverter::TNZProject::PageAttributes;

namespace {

// Makes a page from an empty folder and puts the decoded record into it directly, so the package
// reader plays no part in these tests.
std::shared_ptr<TNProjectConverter::TN8Project::Page> pageWithAttributes(const std::string& caseName)
{
    auto page = TNProjectConverter::TN8Project::Page::create(Platform::FileWrapper::directory());
    // The sandwich must exist before its dictionary is set through it.
    page->pageAttributesSandwich = Sandwich {};
    page->pageAttributesSandwich->pageAttributesDict = std::make_shared<const Sandwich::PageAttributesDict>(
        Platform::PropertyListDecoder {}.decode<Sandwich::PageAttributesDict>(LegacyFixtures::bytes(caseName, Form::binary)));
    return page;
}

// Goes through the written text and back, so the checks see the keys as a reader of the file
// would.
Platform::JSON json(const PageAttributes& attributes) { return Platform::parseJSON(Platform::JSONEncoder {}.encode(attributes)); }

}

TEST(NewPageAttributes, DefaultsAndTheirJSON)
{
    auto bare = TNProjectConverter::TN8Project::Page::create(Platform::FileWrapper::directory());
    PageAttributes attributes(*bare);
    auto written = json(attributes);
    // Counts all the keys, so a field newly written or left out shows up here even if no line
    // below names it.
    EXPECT_EQ(written.size(), 33u);
    EXPECT_EQ(written["enabled"], true);
    EXPECT_EQ(written["credit"], true);
    // Enumerations are written as their raw numbers.
    EXPECT_EQ(written["encoding"], 1);
    EXPECT_EQ(written["expiryQuantity"], 2);
    EXPECT_EQ(written["expiryUnit"], 0);
    EXPECT_EQ(written["sidebarMode"], 1);
    EXPECT_EQ(written["styles"], Platform::JSON::object());
    EXPECT_EQ(written["metaTags"], Platform::JSON::array());
    // The parsed object keeps the order of the text; sorted by name, "credit" would come before
    // "enabled".
    EXPECT_EQ(written.begin().key(), "enabled");
    EXPECT_EQ((--written.end()).key(), "expires");

    // In memory only.
    attributes.excludeFromSitemap = true;
    EXPECT_FALSE(json(attributes).contains("excludeFromSitemap"));
}

TEST(NewPageAttributes, FromALegacyPage)
{
    PageAttributes full(*pageWithAttributes("pa_full"));
    EXPECT_EQ(full.encoding, TNProjectConverter::TNZProject::Encoding::unicode); // Japanese in the record
    // Taking values over from the record does not count as a change.
    EXPECT_TRUE(full.changedStatuses.empty());
    EXPECT_TRUE(full.enabled);
    EXPECT_EQ(full.expiryQuantity, 7u);
    EXPECT_EQ(full.filenameExt, "php");
    EXPECT_FALSE(full.shouldEnableRobotTags);
    EXPECT_EQ(full.customBody, "<p>Body</p>");
    ASSERT_EQ(full.metaTags.size(), 1u);
    EXPECT_EQ(json(full)["changedStatuses"], Platform::JSON::object());

    // A stored false is kept, while a record that lacks the key gives true.
    EXPECT_FALSE(PageAttributes(*pageWithAttributes("pa_enabled_false")).enabled);
    EXPECT_TRUE(PageAttributes(*pageWithAttributes("pa_empty")).enabled);
    // The legacy encoding is not carried over: western becomes unicode here, just as Japanese does
    // above.
    EXPECT_EQ(PageAttributes(*pageWithAttributes("pa_encoding_western")).encoding, TNProjectConverter::TNZProject::Encoding::unicode);

    // A tag without "Name" is dropped; one with "Name" alone has empty content and the default template.
    auto tags = PageAttributes(*pageWithAttributes("pa_meta_tags")).metaTags;
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].name, "n3");
    EXPECT_EQ(tags[0].content, "");
    EXPECT_EQ(tags[0].template_, "<meta property=\"{{name}}\" content=\"{{content}}\" />");
    // The length guards the template's exact spacing.
    EXPECT_EQ(tags[0].template_.size(), 50u);
    // The member has a trailing underscore because "template" is a C++ keyword; the key has none.
    EXPECT_EQ(Platform::JSONEncoder {}.encodeToString(tags[0]), R"({"name":"n3","content":"","template":"<meta property=\"{{name}}\" content=\"{{content}}\" />"})");
}

TEST(NewPageAttributes, EnumerationsByRawValue)
{
    // 4 is still a case and 5 no longer is. The decoder throws for an unknown number, while the
    // lookup functions below return no value.
    EXPECT_EQ(Platform::JSONDecoder {}.decode<TNProjectConverter::TNZProject::PageExpiry>(std::string("4")), TNProjectConverter::TNZProject::PageExpiry::minutes);
    EXPECT_THROW(Platform::JSONDecoder {}.decode<TNProjectConverter::TNZProject::PageExpiry>(std::string("5")), Platform::DecodingError);
    EXPECT_THROW(Platform::JSONDecoder {}.decode<TNProjectConverter::TNZProject::TNPageAttributesSidebarMode>(std::string("2")), Platform::DecodingError);
    EXPECT_FALSE(TNProjectConverter::TNZProject::encoding(3));
    EXPECT_EQ(TNProjectConverter::TNZProject::sidebarMode(0), TNProjectConverter::TNZProject::TNPageAttributesSidebarMode::html);
}
