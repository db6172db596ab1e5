/*
 * Checks the launch model's plain state: names derived from file URLs, the published list of
 * recent documents and the actions a host may set. Values are set and read back directly, with no
 * executor or clock.
 */
#include <TNLaunchWindow/TNLaunchModel.h>

#include <gtest/gtest.h>

using namespace TNLaunchWindow;
using Platform::URL;

TEST(RecentDocument, NamedAfterTheFileWithoutItsLastExtension)
{
    struct Row {
        const char* path;
        const char* name;
    };
    // Only the part after the last dot goes, so "a.b.zelvo" becomes "a.b". A name without a dot
    // stays whole, and markup characters are kept as they are.
    for (const Row& row : std::initializer_list<Row> { { "/Users/ann/Sites/a.b.zelvo", "a.b" }, { "/Users/ann/plain", "plain" },
             { "/Users/ann/Sites/My Site.zelvo", "My Site" }, { "/tmp/<b>x.zelvo", "<b>x" } }) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(RecentDocument(URL::fileURL(row.path)).name, row.name);
    }
}

TEST(TNLaunchModel, RecentDocumentsKeepEveryURLInOrder)
{
    TNLaunchModel model;
    // The list starts absent, which differs from the empty list set further down.
    EXPECT_FALSE(model.recentDocuments.value().has_value());
    EXPECT_TRUE(model.showOnboarding.value());

    auto site = URL::fileURL("/Users/ann/Site.zelvo");
    model.setRecentDocuments({ site, URL::fileURL("/Users/ann/Other.zelvo"), site });
    auto documents = *model.recentDocuments.value();
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(documents[0]->url, site);
    EXPECT_EQ(documents[2]->url, site);
    EXPECT_NE(documents[0], documents[2]) << "equal URLs, two documents";
    EXPECT_EQ(documents[1]->name, "Other");

    int published = 0;
    auto sub = model.recentDocuments.sink([&](const auto&) { ++published; });
    model.setRecentDocuments({});
    EXPECT_EQ(published, 2); // the current value on subscription, then the change
    ASSERT_TRUE(model.recentDocuments.value().has_value()) << "empty, not absent";
    EXPECT_TRUE(model.recentDocuments.value()->empty());
}

// An action the host has not set converts to false, so callers can test it before calling.
TEST(TNLaunchModel, UnsetActionsAreAbsent)
{
    TNLaunchModel model;
    EXPECT_FALSE(model.loadProjectAtURL);
    EXPECT_FALSE(model.openOtherProject);
    EXPECT_FALSE(model.closeWindow);
    EXPECT_FALSE(model.showMarketPlace);
}
