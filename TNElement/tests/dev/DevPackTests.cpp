/*
 * Tests what a pack reports about its folder on disk and how it keeps up when that folder changes.
 * Apart from the first test, which decodes JSON in memory, the tests start from a scratch folder,
 * open it through openPack and compare the pack's answers with the files. The live tests subscribe
 * first, then change the disk, then wait for a notice or poll until the state is right, because
 * the notices do not come in step with the test. The later tests turn to writing: names that lead
 * out of the pack, writes that fail half-way, and what is left on disk afterwards.
 */
#include "DevLiveFixture.h"

#include "TNElement/DevComponents.h"
#include "TNElement/DevPack.h"
#include "TNElement/DevThemes.h"
#include "TNElement/TNDevError.h"
#include "dev/DevWriting.h"

#include <TNZelvoExtensions/TNAssetPackage.h>
#include <TNZelvoExtensions/TNResource.h>
#include <TNZelvoExtensions/TNResources.h>

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>
#include <Platform/URL.h>

#include <gtest/gtest.h>

#include <mutex>

using TNElement::Dev::DevPathError;
using TNElement::Dev::DevProjectInfo;
using TNElement::Dev::Feature;
using TNElement::Dev::Pack;
using Kind = TNZelvoExtensions::TNGenericItem::Kind;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<Pack> openPack(const fs::path& folder)
{
    // The hint declares the URL a folder without asking the disk, so a path that does not exist is
    // still passed as a folder.
    return Pack::open(URL::fileURL(folder, URL::DirectoryHint::isDirectory));
}

/// The order in which named things happened, across threads.
struct Sequence {
    // Guards items: sinks add to it while the test thread reads.
    std::mutex mutex;
    std::vector<std::string> items;
    void add(std::string item)
    {
        std::lock_guard lock(mutex);
        items.push_back(std::move(item));
    }
    // Returns a snapshot taken under the lock, so the caller can count and compare while sinks go
    // on adding.
    std::vector<std::string> copy()
    {
        std::lock_guard lock(mutex);
        return items;
    }
};

}

TEST(DevProjectInfo, DecodesFeaturesLeniantlyAndEverythingElseStrictly)
{
    // Three names go in and two come out: "bogus" is dropped without failing the decode, and the
    // order of the others is kept.
    auto info = Platform::JSONDecoder().decode<DevProjectInfo>(std::string_view(R"({"identifier": "p", "features": ["sass", "bogus", "tailwind"]})"));
    EXPECT_EQ(info.features, (std::vector<Feature> { Feature::sass, Feature::tailwind }));
    EXPECT_TRUE(info.categories.empty());
    // The whole string is compared, so the key order counts too. The dropped name does not come
    // back, and the categories missing from the input are written as an empty array.
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(info), R"({"identifier":"p","features":["sass","tailwind"],"categories":[]})");

    // The leniency covers unknown names inside the features array only. A missing identifier, a
    // version given as a string and features given as a bare string must each fail the decode.
    for (const char* bad : { R"({"name": "no identifier"})", R"({"identifier": "p", "version": "1"})", R"({"identifier": "p", "features": "tailwind"})" }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Platform::JSONDecoder().decode<DevProjectInfo>(std::string_view(bad)), Platform::DecodingError);
    }
}

TEST(DevPack, OpensAFolderWithOnlyAnInfo)
{
    TestSupport::ScratchFolder scratch;
    scratch.write("Mine.pack/info.json", R"({"identifier": "com.example.mine", "features": ["tailwind", "bogus"]})");
    auto pack = openPack(scratch / "Mine.pack");
    ASSERT_TRUE(pack->info());
    EXPECT_EQ(pack->info()->identifier, "com.example.mine");
    EXPECT_EQ(pack->packFeatures(), std::vector<Feature> { Feature::tailwind });
    EXPECT_TRUE(pack->info()->categories.empty());
    // The id comes from the info, while the title below comes from the folder: with no name in the
    // info, "Mine.pack" gives "Mine", without its extension.
    EXPECT_EQ(pack->id(), "com.example.mine");
    EXPECT_FALSE(pack->componentsFolder());
    EXPECT_FALSE(pack->themesFolder());
    EXPECT_EQ(pack->rootPrefabNode()->title.value(), "Mine");
    EXPECT_EQ(pack->resources()->rootResource()->name(), "Mine");
    // Opening creates the projects folder in a pack that exists, but no resources folder here,
    // where there is no resources.json to call for one.
    EXPECT_TRUE(fs::is_directory(scratch / "Mine.pack/projects"));
    EXPECT_FALSE(fs::exists(scratch / "Mine.pack/resources"));
    EXPECT_EQ(pack->author(), "Unknown author");
    EXPECT_FALSE(pack->infoVersion());
}

TEST(DevPack, OpeningAMissingFolderCreatesNothing)
{
    TestSupport::ScratchFolder scratch;
    // Opening does not throw for a missing folder. The id and title fall back to the folder name
    // without its extension, and the projects folder usually made on opening must not appear, or
    // the missing pack would come into being on disk.
    auto pack = openPack(scratch / "Gone.pack");
    EXPECT_EQ(pack->id(), "Gone");
    EXPECT_EQ(pack->rootPrefabNode()->title.value(), "Gone");
    EXPECT_FALSE(fs::exists(scratch / "Gone.pack"));
}

TEST(DevPack, ComponentsFolderAddedAndRemovedAfterOpening)
{
    TestSupport::ScratchFolder scratch;
    scratch.write("p/info.json", R"({"identifier": "p"})");
    auto pack = openPack(scratch / "p");
    // Keeps the lists in order of arrival. The indices used below rely on this: list 0 is the
    // insertion of "second", list 1 the removal of the whole folder.
    TestSupport::Recorder<TNElement::ElementChanges> changes;
    auto sub = pack->componentsDidChange().sink([&](const TNElement::ElementChanges& list) { changes.add(list); });

    // Built aside and moved in whole: its element is read with it and announced to nobody.
    scratch.write("staging/components/first/info.json", R"({"identifier": "first"})");
    fs::rename(scratch / "staging/components", scratch / "p/components");
    // Waits until the pack holds the new folder before "second" is written. Otherwise both
    // elements could be read in one go and no insertion would be announced.
    ASSERT_TRUE(TestSupport::eventually([&] { return pack->componentsFolder() != nullptr; }));
    EXPECT_EQ(pack->components().size(), 1u);

    scratch.write("p/components/second/info.json", R"({"identifier": "second"})");
    ASSERT_TRUE(changes.waitForCount(1));
    ASSERT_EQ(changes.items()[0].size(), 1u);
    EXPECT_EQ(changes.items()[0][0].kind, TNElement::Dev::ElementChange::Kind::insertion);
    // Polled on its own, so the test does not depend on the list being updated before the notice
    // goes out.
    EXPECT_TRUE(TestSupport::eventually([&] { return pack->components().size() == 2; }));

    // Moved out whole, as a tool or a version switch does: the pack sees the folder go in one listing.
    fs::rename(scratch / "p/components", scratch / "components-away");
    // A notice for "first" would have taken an earlier place in the record, and the list read next
    // would then not be the one with two removals.
    ASSERT_TRUE(changes.waitForCount(2));
    auto removals = changes.items()[1];
    ASSERT_EQ(removals.size(), 2u);
    // Removals count one after another: once the element at 0 is taken out of two, the other one
    // moves to 0, so both changes carry offset 0.
    for (const auto& change : removals) {
        EXPECT_EQ(change.kind, TNElement::Dev::ElementChange::Kind::removal);
        EXPECT_EQ(change.offset, 0u);
        EXPECT_EQ(change.associatedOffset, std::optional<std::size_t>(0));
    }
    // Read at once, without polling: when the removals are announced, the pack must already have
    // let go of the folder and its elements.
    EXPECT_FALSE(pack->componentsFolder());
    EXPECT_TRUE(pack->components().empty());

    // Nothing more for the folder already gone: the next message is the info's.
    DevLive::Events info(pack->infoDidChange());
    DevLive::writeInPlace(scratch / "p/info.json", R"({"identifier": "p2"})");
    ASSERT_TRUE(info.waitFor(1));
    EXPECT_EQ(changes.count(), 2u);
    // The sink writes into a local by reference, so it is ended before the locals go out of scope.
    sub.cancel();
}

TEST(DevPack, FollowsItsInfoAndHandsTheFeaturesToEveryElementFirst)
{
    TestSupport::ScratchFolder scratch;
    scratch.write("p/info.json", R"({"identifier": "p"})");
    scratch.write("p/components/a/info.json", R"({"identifier": "a"})");
    scratch.write("p/components/b/info.json", R"({"identifier": "b"})");
    auto pack = openPack(scratch / "p");
    // Checked straight after opening: elements already on disk are read by open itself, not by a
    // later event.
    ASSERT_EQ(pack->components().size(), 2u);

    // Declared before the subscriptions that write into it, so it outlives them even if an
    // assertion leaves the test early.
    Sequence sequence;
    std::vector<Platform::AnyCancellable> subs;
    // The sink takes the element's folder name by value, since the loop's url is gone by the time
    // an event arrives.
    for (const auto& [url, element] : pack->componentsFolder()->devComponents())
        subs.push_back(element->templatesChanged().sink([&sequence, name = url.lastPathComponent()] { sequence.add(name); }));
    subs.push_back(pack->infoDidChange().sink([&] { sequence.add("info"); }));

    // Whatever changed in the info, the elements hear of it before the pack says so.
    DevLive::saveByRename(scratch / "p/info.json", R"({"identifier": "p", "author": "Ann", "features": ["sass"]})");
    // One save should bring three entries: "a", "b" and "info". Waiting for all three makes the
    // checks on the order meaningful.
    ASSERT_TRUE(TestSupport::eventually([&] { return sequence.copy().size() >= 3; }));
    auto seen = sequence.copy();
    // Only the last place is fixed; "a" and "b" may come in either order.
    EXPECT_EQ(seen.back(), "info");
    // The save changes both the author and the features, yet an element hears of it once, not once
    // per changed field.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "a"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "b"), 1);
    EXPECT_EQ(pack->author(), "Ann");
    for (const auto& [url, element] : pack->componentsFolder()->devComponents())
        EXPECT_EQ(element->packFeatures(), std::vector<Feature> { Feature::sass });

    // Invalid content is passed over; the next good one is read.
    DevLive::writeInPlace(scratch / "p/info.json", "{ broken");
    // Also drops the author and features, as the file is replaced whole. The poll on the name
    // shows that the broken text did not stop the watching.
    DevLive::writeInPlace(scratch / "p/info.json", R"({"identifier": "p", "name": "Renamed"})");
    ASSERT_TRUE(TestSupport::eventually([&] { return pack->name() == "Renamed"; }));
    auto infoEvents = [&] { auto all = sequence.copy(); return std::count(all.begin(), all.end(), "info"); };
    // One event for the first save and one for the rename make two; the broken text is not counted
    // as a change.
    EXPECT_TRUE(TestSupport::eventually([&] { return infoEvents() == 2; }));
    EXPECT_EQ(pack->rootPrefabNode()->title.value(), "Renamed");

    fs::remove(scratch / "p/info.json");
    // Deleting the file clears the info instead of keeping the last good one. The name then goes
    // from "Renamed" back to the folder name "p".
    EXPECT_TRUE(TestSupport::eventually([&] { return !pack->info(); }));
    EXPECT_EQ(pack->id(), "p");
    EXPECT_EQ(pack->name(), "p");
    for (auto& sub : subs)
        sub.cancel();
}

TEST(DevPack, ProjectsFolderRemovedIsWatchedAgain)
{
    TestSupport::ScratchFolder scratch;
    // The list names a project file and a thumbnail, but only a.zelvo is put on disk. The entry is
    // kept, with its project wrapper set and its thumbnail wrapper empty.
    scratch.write("p/projects.json", R"({"projects": [{"filename": "a.zelvo", "title": "A", "description": "d", "thumbnail": "a.png"}]})");
    scratch.write("p/projects/a.zelvo", "project");
    auto pack = openPack(scratch / "p");
    ASSERT_TRUE(pack->devProjectFiles());
    EXPECT_TRUE(pack->devProjectFiles()->projects->at(0).projectWrapper);
    EXPECT_FALSE(pack->devProjectFiles()->projects->at(0).thumbnailWrapper);

    DevLive::Events projects(pack->projectsDidChange());
    fs::remove_all(scratch / "p/projects");
    ASSERT_TRUE(projects.waitFor(1));
    // The pack puts the folder back by itself. The next write has to wait for that, or it would
    // create the folder in the pack's place.
    ASSERT_TRUE(TestSupport::eventually([&] { return fs::is_directory(scratch / "p/projects"); }));

    // The re-created folder is the one watched now: its new content is seen.
    const int before = projects.count();
    scratch.write("p/projects/a.png", "png");
    // Counts on from the events already received, because removing and re-creating the folder may
    // bring more than one.
    ASSERT_TRUE(projects.waitFor(before + 1));
    // The same entry gains its thumbnail although projects.json was not touched: a change in the
    // folder alone is enough to look the files up again.
    EXPECT_TRUE(TestSupport::eventually([&] { return pack->devProjectFiles()->projects->at(0).thumbnailWrapper != nullptr; }));
}

TEST(DevPack, ThemesFolderFollowedThroughThePack)
{
    TestSupport::ScratchFolder scratch;
    scratch.write("p/themes/light/info.json", R"({"title": "Light"})");
    auto pack = openPack(scratch / "p");
    // Themes are keyed by folder name, "light", while the title is taken from info.json.
    ASSERT_EQ(pack->themes().size(), 1u);
    EXPECT_EQ(pack->themes().at("light")->title(), "Light");
    TestSupport::Recorder<TNElement::ThemeChanges> changes;
    auto sub = pack->themesDidChange().sink([&](const TNElement::ThemeChanges& list) { changes.add(list); });

    // An empty folder already counts as a theme, which is why the list for the removed themes
    // folder has two entries: "light" and "dark".
    scratch.makeFolder("p/themes/dark");
    ASSERT_TRUE(changes.waitForCount(1));
    fs::rename(scratch / "p/themes", scratch / "themes-away");
    ASSERT_TRUE(changes.waitForCount(2));
    EXPECT_EQ(changes.items()[1].size(), 2u);
    EXPECT_TRUE(pack->themes().empty());
    sub.cancel();
}

TEST(DevPack, AnswersThePackProtocolFromItsFolder)
{
    TestSupport::ScratchFolder scratch;
    // Two components share one identifier on purpose. They are keyed by folder name, so neither
    // hides the other.
    scratch.write("p/components/one/info.json", R"({"identifier": "same"})");
    scratch.write("p/components/two/info.json", R"({"identifier": "same"})");
    scratch.write("p/components/three/info.json", R"({"identifier": "t", "group": "Media"})");
    scratch.write("p/components/shared/assets/lib.js", "x()");
    scratch.write("p/components/shared/assets/sub/deep.js", "y()");
    // Four rules: a deferred script, a stylesheet rule without files, a rule without a kind whose
    // entries are both unusable, and a script rule with one good path and one that climbs out of
    // the assets folder.
    scratch.write("p/components/shared/assets.json", R"([
        {"kind": "js", "args": {"defer": true}, "files": [{"id": "lib", "path": "lib.js"}]},
        {"kind": "css"},
        {"files": [{"id": "gone", "path": "missing.css"}, {"path": "lib.js"}]},
        {"kind": "js", "files": [{"id": "deep", "path": "sub/deep.js"}, {"id": "out", "path": "../../info.json"}]}
    ])");
    scratch.write("p/templates/hero/template.json", "{\"prefab\": 1}");
    scratch.write("p/resources/photo.png", "png");
    scratch.write("p/template-descriptions.json", "{}");
    auto pack = openPack(scratch / "p");

    auto components = pack->components();
    std::vector<std::string> keys;
    for (const auto& [key, element] : components)
        keys.push_back(key);
    // The keys come in alphabetical order, and the "shared" folder next to the components is not
    // taken for one.
    EXPECT_EQ(keys, (std::vector<std::string> { "one", "three", "two" }));
    auto groups = pack->componentGroups();
    ASSERT_EQ(groups.size(), 2u);
    // Components that name no group are gathered under "Unknown": here "one" and "two".
    EXPECT_EQ(groups.at("Unknown").size(), 2u);
    EXPECT_EQ(groups.at("Media").size(), 1u);

    EXPECT_EQ(pack->componentAssetsPath(), (scratch.path / "p/components/shared/assets").string());
    EXPECT_EQ(pack->sharedAssets().size(), 2u); // the folder's direct entries
    EXPECT_TRUE(pack->globals().empty());
    EXPECT_EQ(pack->templateDescriptions(), Platform::dataFromString("{}"));

    auto packages = pack->assetPackages();
    ASSERT_EQ(packages.size(), 3u); // the rule without "files" gives none
    struct Row {
        const char* description;
        std::size_t files;
        bool isJS;
        bool deferLoad;
    };
    // Rows follow the packages, not the rules: the second rule gives no package, so row 1 is the
    // third rule and row 2 the fourth.
    const Row rows[] = {
        { "deferred script", 1, true, true },
        { "missing file and entry without id", 0, false, false },
        { "file in a sub-folder; a path leading out is left out", 1, true, false },
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].description);
        const auto& package = *packages[i];
        // Unusable entries are dropped one by one and do not take the package with them: the third
        // rule still gives a package, with 0 files.
        EXPECT_EQ(package.files.size(), rows[i].files);
        // None of the rules gives a placement, so this is the default; the sample pack further
        // down sets another.
        EXPECT_EQ(package.placement, TNZelvoExtensions::TNPagePlacement::headEnd);
        EXPECT_FALSE(package.concat);
        // The kind is a variant, so get_if gives null for a package that is not a script. The
        // deferral is compared only where there is a script to ask.
        auto js = std::get_if<TNZelvoExtensions::TNAssetPackage::JS>(&package.kind);
        EXPECT_EQ(js != nullptr, rows[i].isJS);
        if (js)
            EXPECT_EQ(js->deferLoad, rows[i].deferLoad);
    }
    EXPECT_EQ(packages[0]->files[0]->filename, "lib.js");
    EXPECT_FALSE(packages[0]->files[0]->required);
    // The filename is the last part of the path only: "sub/deep.js" gives "deep.js".
    EXPECT_EQ(packages[2]->files[0]->filename, "deep.js");

    // A prefab's name is its folder under templates, and the data returned is that of the
    // template.json inside.
    auto item = pack->genericItemContent("hero", Kind::prefab);
    EXPECT_EQ(item.data, Platform::dataFromString("{\"prefab\": 1}"));
    EXPECT_TRUE(item.encryptionKey.key.empty());
    // Caught by hand because the kind of the error matters, not only its type. photo.png does
    // exist on disk, yet reading a resource this way is answered with missingItem.
    try {
        pack->genericItemContent("photo.png", Kind::resources);
        ADD_FAILURE() << "a resource item is not read back";
    } catch (const TNElement::TNDevError& error) {
        EXPECT_EQ(error.kind(), TNElement::TNDevError::Kind::missingItem);
    }
    EXPECT_THROW(pack->genericItemContent("nothing", Kind::prefab), TNElement::TNDevError);
    EXPECT_TRUE(pack->canEditResources());
    EXPECT_TRUE(pack->canEditPrefabs());
}

TEST(DevPack, NamesAndPathsStayInsideThePack)
{
    TestSupport::ScratchFolder scratch;
    scratch.write("outside/secret.txt", "secret");
    scratch.write("outside/template.json", "{}");
    scratch.write("p/templates/kept/template.json", "{}");
    // The name "link" looks like any plain item name, and its target holds a real template.json.
    // Only resolving the link shows that it leaves the pack, so a check on the text of the name
    // would let it through.
    fs::create_directory_symlink(scratch / "outside", scratch / "p/templates/link");
    auto pack = openPack(scratch / "p");
    auto item = Platform::FileWrapper::directory();
    Platform::FileWrapper::Children children;
    auto file = Platform::FileWrapper::regularFile(Platform::dataFromString("x"));

    struct Row {
        const char* description;
        std::function<void()> call;
    };
    // "kept/template.json" and "a/b" would stay below the pack's folders and are refused all the
    // same: an item or theme is named by a single path component.
    const Row rows[] = {
        { "read ../x", [&] { pack->genericItemContent("../outside", Kind::prefab); } },
        { "read an absolute path", [&] { pack->genericItemContent((scratch.path / "outside").string(), Kind::prefab); } },
        { "read a/../../b", [&] { pack->genericItemContent("kept/../../outside", Kind::prefab); } },
        { "read through a link", [&] { pack->genericItemContent("link", Kind::prefab); } },
        { "store ../x", [&] { pack->storeItem(*file, "../outside/secret.txt", Kind::prefab); } },
        { "store through a link", [&] { pack->storeItem(*file, "link", Kind::prefab); } },
        { "store a/b", [&] { pack->storeItem(*file, "kept/template.json", Kind::prefab); } },
        { "remove ../x", [&] { pack->removeItem("../outside", Kind::prefab); } },
        { "remove an absolute path", [&] { pack->removeItem((scratch.path / "outside").string(), Kind::prefab); } },
        { "theme a/b", [&] { pack->createTheme("a/b", "T", std::nullopt, std::nullopt, std::nullopt); } },
        { "theme ..", [&] { pack->createTheme("..", "T", std::nullopt, std::nullopt, std::nullopt); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // The exact type is asked for, so a call that fails merely because a file is not found
        // does not pass as a refusal.
        EXPECT_THROW(row.call(), DevPathError);
    }
    // Throwing is not enough: the refused calls must also leave the files outside and the kept
    // template as they were.
    EXPECT_EQ(TestSupport::readFile(scratch / "outside/secret.txt"), "secret");
    EXPECT_TRUE(fs::exists(scratch / "outside/template.json"));
    EXPECT_EQ(TestSupport::readFile(scratch / "p/templates/kept/template.json"), "{}");
    EXPECT_FALSE(fs::exists(scratch / "p/themes/a"));
}

TEST(DevPack, StoresItemsBesideTheOldOnes)
{
    TestSupport::ScratchFolder scratch;
    scratch.write("p/templates/hero/template.json", "old");
    auto pack = openPack(scratch / "p");

    // A folder item whose child cannot be written: the write fails half-way, the stored item stays.
    Platform::FileWrapper::Children broken;
    broken["template.json"] = Platform::FileWrapper::regularFile(Platform::dataFromString("new"));
    // The key names a parent folder that nobody creates, so this child cannot be written and the
    // item as a whole fails.
    broken["no-such-folder/child"] = Platform::FileWrapper::regularFile(Platform::dataFromString("x"));
    EXPECT_ANY_THROW(pack->storeItem(*Platform::FileWrapper::directory(broken), "hero", Kind::prefab));
    EXPECT_EQ(TestSupport::readFile(scratch / "p/templates/hero/template.json"), "old");

    Platform::FileWrapper::Children good;
    good["template.json"] = Platform::FileWrapper::regularFile(Platform::dataFromString("new"));
    // The same name again, now with content that can be written: storing replaces an existing item
    // instead of refusing it, unlike createTheme.
    pack->storeItem(*Platform::FileWrapper::directory(good), "hero", Kind::prefab);
    EXPECT_EQ(pack->genericItemContent("hero", Kind::prefab).data, Platform::dataFromString("new"));
    // An item can also be a single file, and the kind picks the folder: projects go to p/projects.
    pack->storeItem(*Platform::FileWrapper::regularFile(Platform::dataFromString("p")), "a.zelvo", Kind::projects);
    EXPECT_EQ(TestSupport::readFile(scratch / "p/projects/a.zelvo"), "p");

    pack->removeItem("hero", Kind::prefab);
    pack->removeItem("hero", Kind::prefab); // gone already: nothing happens
    EXPECT_FALSE(fs::exists(scratch / "p/templates/hero"));
    // The folder must be empty now, so neither the failed write nor the replacement may leave a
    // temporary copy beside the items.
    for (const auto& entry : fs::directory_iterator(scratch / "p/templates"))
        ADD_FAILURE() << "left behind: " << entry.path();
}

namespace {

// A write hook that stands in for a full disk. It throws for icon.png alone and lets the theme's
// other files through, so the failure strikes inside the making of a theme.
void failOnIcon(const fs::path& target)
{
    if (target.filename() == "icon.png")
        throw fs::filesystem_error("injected", target, std::make_error_code(std::errc::no_space_on_device));
}

}

TEST(DevPack, CreatesAThemeWholeOrNotAtAll)
{
    TestSupport::ScratchFolder scratch;
    scratch.makeFolder("p");
    auto pack = openPack(scratch / "p");
    // Without theme data and icon, a theme.json holding an object is still written, but no
    // icon.png.
    pack->createTheme("ocean", "Ocean", "Blue", std::nullopt, std::nullopt);
    // Compared as exact text: two-space indent, title before subTitle and no newline at the end.
    EXPECT_EQ(TestSupport::readFile(scratch / "p/themes/ocean/info.json"), "{\n  \"title\": \"Ocean\",\n  \"subTitle\": \"Blue\"\n}");
    auto theme = Platform::parseJSON(TestSupport::readFile(scratch / "p/themes/ocean/theme.json"));
    EXPECT_TRUE(theme.is_object());
    EXPECT_FALSE(fs::exists(scratch / "p/themes/ocean/icon.png"));
    // Polled, as the new theme need not be listed yet when createTheme returns.
    EXPECT_TRUE(TestSupport::eventually([&] { return pack->themes().contains("ocean"); }));

    try {
        pack->createTheme("ocean", "Again", std::nullopt, Platform::dataFromString("{}"), std::nullopt);
        ADD_FAILURE() << "an existing theme is not replaced";
    } catch (const TNElement::Dev::DevPackError& error) {
        EXPECT_EQ(error.domain(), "TNDevPack");
        EXPECT_EQ(error.code(), 1);
        EXPECT_STREQ(error.what(), "Theme with identifier 'ocean' already exists");
    }
    // The second title must not be found: the refusal comes before the existing files are touched.
    EXPECT_EQ(TestSupport::readFile(scratch / "p/themes/ocean/info.json").find("Again"), std::string::npos);

    // The hook stays in force until it is reset, so it is taken out right after the one call.
    // EXPECT_THROW does not leave the test when it fails, so the reset is reached either way.
    TNElement::Dev::setWriteHookForTesting(failOnIcon);
    EXPECT_THROW(pack->createTheme("sand", "Sand", std::nullopt, Platform::dataFromString("{}"), Platform::dataFromString("png")), fs::filesystem_error);
    TNElement::Dev::setWriteHookForTesting(nullptr);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch / "p/themes"))
        left.push_back(entry.path().filename().string());
    // Only "ocean" is left: no half-made "sand" and no working folder under another name.
    EXPECT_EQ(left, std::vector<std::string> { "ocean" });
}

TEST(DevPack, WritesPrefabsAndResources)
{
    TestSupport::ScratchFolder scratch;
    // An empty resource list, encoded as the pack itself would read it. Having this file is what
    // makes opening create the resources folder, unlike in the pack with only an info.
    scratch.write("p/resources.json", Platform::JSONEncoder().encodeToString(std::make_shared<TNZelvoExtensions::TNResources>()));
    auto pack = openPack(scratch / "p");
    EXPECT_TRUE(fs::is_directory(scratch / "p/resources"));
    pack->writeTemplatesJSON();
    auto prefabs = Platform::parseJSON(TestSupport::readFile(scratch / "p/templates.json"));
    EXPECT_EQ(prefabs["title"], "p");
    pack->writeResourcesJSON();
    // The view points into a temporary string, which lives until the end of the full expression
    // and so through the decode.
    EXPECT_NO_THROW(Platform::JSONDecoder().decode<std::shared_ptr<TNZelvoExtensions::TNResources>>(std::string_view(TestSupport::readFile(scratch / "p/resources.json"))));
    EXPECT_NO_THROW(pack->restoreResourceWrappers());
}

TEST(DevPack, OpensTheSamplePack)
{
    TestSupport::ScratchFolder scratch;
    // Works on a copy, because opening a pack may create folders in it and the examples in the
    // source tree must stay as they are.
    fs::copy(fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack", scratch / "sample", fs::copy_options::recursive);
    auto pack = openPack(scratch / "sample");
    EXPECT_EQ(pack->identifier(), "com.example.sample");
    EXPECT_EQ(pack->name(), "Sample");
    EXPECT_EQ(pack->components().size(), 3u);
    EXPECT_EQ(pack->sharedTemplates().size(), 1u);
    ASSERT_EQ(pack->themes().size(), 1u);
    EXPECT_EQ(pack->themes().at("sample")->title(), "Sample");
    EXPECT_TRUE(pack->themes().at("sample")->icon());
    auto packages = pack->assetPackages();
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0]->placement, TNZelvoExtensions::TNPagePlacement::bodyEnd);
    EXPECT_EQ(packages[0]->files.size(), 1u);
    for (const auto& [name, element] : pack->components()) {
        // The pack hands out its components by a more general type; the cast reaches the features
        // and hook source of the live element.
        auto live = std::dynamic_pointer_cast<const TNElement::Dev::Element>(element);
        ASSERT_TRUE(live);
        EXPECT_EQ(live->packFeatures(), std::vector<Feature> { Feature::tailwind });
        // Looked for in all the components: the pack's shared script has to be part of the hook
        // source of each one.
        EXPECT_NE(live->hooksSource().find("sampleShared"), std::string::npos) << name;
    }
}
