/*
 * Holds the dev asset folders against real files on disk. Scratch files are written, a folder
 * object is opened on them, and after each change the test waits for an announcement or polls
 * until the object shows the new state. The element's folder sorts its files into page and site
 * assets by subfolder and keeps their contents up to date. The shared folder has a single list and
 * reads a file's content at the moment it is asked.
 */
#include "TNElement/DevAssets.h"

#include "DevLiveFixture.h"

#include <Platform/FileWrapper.h>

#include <gtest/gtest.h>

#include <algorithm>

using TNElement::Dev::AssetsFolder;
using DevLive::Events;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

// Keeps the order of the folder's list, so a comparison with the expected names checks the order
// too.
std::vector<std::string> names(const std::vector<std::shared_ptr<TNElement::Dev::AssetFile>>& assets)
{
    std::vector<std::string> list;
    for (const auto& asset : assets)
        list.push_back(asset->filename());
    return list;
}

std::string contentOf(const TNElement::TNElementAssetProtocol& asset)
{
    auto wrapper = asset.wrapper();
    // The marker stands for a file that can't be read or isn't a regular file; an empty file gives
    // an empty string instead.
    if (!wrapper || !wrapper->regularFileContents())
        return "<none>";
    return std::string(wrapper->regularFileContents()->begin(), wrapper->regularFileContents()->end());
}

}

TEST(DevAssetsFolder, ReadsPageAndSiteFilesOnly)
{
    TestSupport::ScratchFolder folder;
    folder.write("assets/page/a.png", "png");
    folder.write("assets/site/b.woff2", "woff");
    folder.write("assets/site/.hidden", "no");
    folder.write("assets/loose.css", "no");
    folder.write("assets/Page/c.png", "no");
    // Three of the files must stay out: a hidden one, one lying directly in assets, and one in a
    // folder that differs from page only in case. The last needs a file system that tells case
    // apart.
    auto assets = AssetsFolder::make(URL::fileURL(folder / "assets"));

    ASSERT_EQ(names(assets->pageAssets()), std::vector<std::string> { "a.png" });
    ASSERT_EQ(names(assets->siteAssets()), std::vector<std::string> { "b.woff2" });
    const auto& page = *assets->pageAssets()[0];
    const auto& site = *assets->siteAssets()[0];
    EXPECT_EQ(page.siteAsset(), false);
    EXPECT_EQ(site.siteAsset(), true);
    EXPECT_TRUE(page.requiresPublishing() && site.requiresPublishing());
    EXPECT_EQ(page.mimeType(), std::nullopt);
    EXPECT_EQ(contentOf(page), "png");
    EXPECT_EQ(page.wrapper()->preferredFilename(), "a.png");
}

TEST(DevAssetsFolder, FollowsEditsAdditionsAndRemovals)
{
    TestSupport::ScratchFolder folder;
    folder.write("assets/page/a.css", "a{}");
    auto assets = AssetsFolder::make(URL::fileURL(folder / "assets"));
    // The asset is kept across the edit, so the later content check shows that this same object is
    // updated and not replaced by a new one.
    auto asset = assets->pageAssets()[0];
    TestSupport::Recorder<std::string> events;
    auto assetSub = asset->assetChanged().sink([&] { events.add("asset"); });
    auto assetsSub = assets->assetsChanged().sink([&] { events.add("assets"); });

    // The asset announces its new content, and the folder passes it on (a listing with only the editor's
    // hidden temporary file may announce as well).
    DevLive::saveByRename(folder / "assets/page/a.css", "b{}");
    ASSERT_TRUE(events.waitFor([](const auto& items) {
        return std::count(items.begin(), items.end(), "asset") == 1 && std::count(items.begin(), items.end(), "assets") >= 1;
    })) << ::testing::PrintToString(events.items());
    EXPECT_EQ(contentOf(*asset), "b{}");

    // Two files arriving in one step: read before one announcement for the listing.
    folder.write(".staging/x.js", "x");
    folder.write(".staging/y.js", "y");
    // Records how many site assets are listed at the moment of each announcement, which a look at
    // the list afterwards could not tell.
    TestSupport::Recorder<std::size_t> siteCounts;
    auto countSub = assets->assetsChanged().sink([&] { siteCounts.add(assets->siteAssets().size()); });
    // The site folder does not exist until now, and renaming brings it in with both files in a
    // single step.
    fs::rename(folder / ".staging", folder / "assets/site");
    ASSERT_TRUE(siteCounts.waitFor([](const auto& items) { return !items.empty() && items.back() == 2; }));
    EXPECT_EQ(names(assets->siteAssets()), (std::vector<std::string> { "x.js", "y.js" }));
    // Taken once, so that begin and end below belong to the same list.
    const auto counts = siteCounts.items();
    // A count of 1 would mean that the folder was announced after x.js was read and before y.js
    // was.
    EXPECT_EQ(std::count(counts.begin(), counts.end(), 1u), 0);

    fs::remove(folder / "assets/page/a.css");
    EXPECT_TRUE(TestSupport::eventually([&] { return assets->pageAssets().empty(); }));
}

TEST(DevAssetsFolder, RemovingASubfolderTakesItsAssetsAlong)
{
    TestSupport::ScratchFolder folder;
    folder.write("assets/page/a.png", "png");
    folder.write("assets/site/b.woff2", "woff");
    auto assets = AssetsFolder::make(URL::fileURL(folder / "assets"));
    Events changed(assets->assetsChanged());

    // The file and its folder are deleted one after the other, so the first announcement need not
    // be the last. That is why the empty list is polled for after the wait.
    fs::remove_all(folder / "assets/site");
    ASSERT_TRUE(changed.waitFor(1));
    EXPECT_TRUE(TestSupport::eventually([&] { return assets->siteAssets().empty(); }));
    EXPECT_EQ(names(assets->pageAssets()), std::vector<std::string> { "a.png" });

    // Writing the file creates the subfolder again, and a folder that was removed must be picked
    // up when it returns.
    folder.write("assets/site/c.woff2", "woff");
    EXPECT_TRUE(TestSupport::eventually([&] { return names(assets->siteAssets()) == std::vector<std::string> { "c.woff2" }; }));
}

TEST(DevSharedAssetsFolder, ReadsEachFileWhenAsked)
{
    TestSupport::ScratchFolder folder;
    folder.write("assets/logo.svg", "<svg/>");
    folder.write("assets/.DS_Store", "no");
    auto assets = TNElement::Dev::Shared::AssetsFolder::make(URL::fileURL(folder / "assets"));
    ASSERT_EQ(assets->assets().size(), 1u);
    auto logo = assets->assets()[0];
    EXPECT_EQ(logo->filename(), "logo.svg");
    EXPECT_EQ(logo->siteAsset(), true);
    EXPECT_EQ(contentOf(*logo), "<svg/>");

    DevLive::saveByRename(folder / "assets/logo.svg", "<svg></svg>");
    EXPECT_EQ(contentOf(*logo), "<svg></svg>"); // nothing to wait for: read when asked

    folder.write("assets/more.css", "p{}");
    // The list of files follows the disk with a delay, unlike the contents, so it has to be
    // polled.
    ASSERT_TRUE(TestSupport::eventually([&] { return assets->assets().size() == 2; }));
    fs::remove(folder / "assets/logo.svg");
    // The object outlives its file and then has no content, not the bytes it returned last.
    EXPECT_EQ(contentOf(*logo), "<none>");
}
