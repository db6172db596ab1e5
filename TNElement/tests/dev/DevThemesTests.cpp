/*
 * Checks the list of theme folders and the single theme behind each one. The list tests record the
 * changes announced as folders come and go. The theme tests cover the answers without an info
 * file, the files being edited from outside, and the files being written by the theme itself.
 * Writes in place can be seen half done, so the theme bytes are polled until they match, while the
 * info file is saved by rename where its events are counted.
 */
#include "DevLiveFixture.h"

#include "TNElement/DevThemes.h"

#include <Platform/JSONCoding.h>
#include <Platform/URL.h>

#include <gtest/gtest.h>

using TNElement::Dev::ThemeChange;
using TNElement::Dev::ThemeFolder;
using TNElement::Dev::Themes;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

// Records each list of changes as one item. The sink captures this, so the destructor cancels it
// before the recorder is destroyed, and an object must not be moved.
struct WatchedThemes {
    std::shared_ptr<Themes> themes;
    TestSupport::Recorder<std::vector<ThemeChange>> changes;
    Platform::AnyCancellable subscription;

    explicit WatchedThemes(const fs::path& folder)
        : themes(Themes::make(URL::fileURL(folder, URL::DirectoryHint::isDirectory)))
    {
        subscription = themes->themesDidChange().sink([this](const std::vector<ThemeChange>& list) { changes.add(list); });
    }
    ~WatchedThemes() { subscription.cancel(); }
};

}

TEST(DevThemes, ListsThemeFoldersAndAnnouncesEachOneThatComesOrGoes)
{
    TestSupport::ScratchFolder folder;
    folder.write("themes/light/theme.json", "{}");
    folder.write("themes/readme.txt", "not a theme");
    WatchedThemes watched(folder / "themes");
    ASSERT_EQ(watched.themes->devThemes().size(), 1u);

    folder.makeFolder("themes/dark");
    folder.makeFolder("themes/blue");
    folder.write("themes/notes.md", "still no theme");
    // Two new folders give two lists; readme.txt and notes.md give none.
    ASSERT_TRUE(watched.changes.waitForCount(2));
    // The loop does not say which folder came first, so it holds for either order of dark and
    // blue. Each list describes its own single insertion, hence offset 0 both times.
    for (const auto& list : watched.changes.items()) {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].kind, ThemeChange::Kind::insertion);
        EXPECT_EQ(list[0].offset, 0u);
        EXPECT_FALSE(list[0].associatedOffset);
    }
    EXPECT_EQ(watched.themes->devThemes().size(), 3u);

    // The map is keyed by folder URL, built here with the same directory hint as the root. The
    // pointer keeps the theme alive after its removal, so the address compared below cannot belong
    // to a new object.
    auto dark = watched.themes->devThemes().at(URL::fileURL(folder / "themes/dark", URL::DirectoryHint::isDirectory));
    fs::remove_all(folder / "themes/dark");
    ASSERT_TRUE(watched.changes.waitForCount(3));
    auto removal = watched.changes.items()[2];
    ASSERT_EQ(removal.size(), 1u);
    EXPECT_EQ(removal[0].kind, ThemeChange::Kind::removal);
    EXPECT_EQ(removal[0].element.get(), dark.get());
    EXPECT_EQ(watched.themes->devThemes().size(), 2u);
}

TEST(DevThemes, MissingThemesFolderIsNeverWatched)
{
    TestSupport::ScratchFolder folder;
    // Construction has to succeed although the path does not exist yet.
    WatchedThemes watched(folder / "themes");
    folder.makeFolder("themes/late");
    // The folder came after the object: it stays unwatched, so nothing may ever arrive.
    EXPECT_FALSE(watched.changes.waitFor([](const auto& items) { return !items.empty(); }, std::chrono::milliseconds(300)));
    EXPECT_TRUE(watched.themes->devThemes().empty());
}

TEST(DevTheme, AnswersFallBackWithoutInfo)
{
    TestSupport::ScratchFolder folder;
    folder.makeFolder("themes/ocean");
    auto theme = ThemeFolder::make(URL::fileURL(folder / "themes/ocean", URL::DirectoryHint::isDirectory));
    // Without an info file the identifier and the title both fall back to the folder's name.
    EXPECT_EQ(theme->identifier(), "ocean");
    EXPECT_EQ(theme->title(), "ocean");
    EXPECT_EQ(theme->subTitle(), "Unknown");
    EXPECT_TRUE(theme->googleFontNames().empty());
    EXPECT_FALSE(theme->isTailwindV4());
    EXPECT_FALSE(theme->themeData());
    EXPECT_FALSE(theme->icon());

    auto again = ThemeFolder::make(URL::fileURL(folder / "themes/ocean", URL::DirectoryHint::isDirectory));
    // The uuid belongs to the object and differs for a second one on the same folder, so only the
    // identifier can match a theme across reloads.
    EXPECT_NE(again->uuid(), theme->uuid());
    EXPECT_EQ(again->identifier(), theme->identifier());
}

TEST(DevTheme, FollowsItsFilesOnDisk)
{
    TestSupport::ScratchFolder folder;
    folder.write("themes/ocean/info.json", R"({"title": "Ocean", "googleFontNames": ["Inter"]})");
    auto theme = ThemeFolder::make(URL::fileURL(folder / "themes/ocean", URL::DirectoryHint::isDirectory));
    EXPECT_EQ(theme->title(), "Ocean");
    EXPECT_EQ(theme->googleFontNames(), std::vector<std::string> { "Inter" });

    std::vector<Platform::Date> datesAtInfoEvent;
    // The sink may run on another thread than the test, so the vector is touched under this lock
    // on both sides.
    std::mutex mutex;
    DevLive::Events infoEvents(theme->infoChanged());
    auto dateCheck = theme->infoChanged().sink([&] {
        std::lock_guard lock(mutex);
        // value() throws if no date is set, so the date has to be in place before the event goes
        // out.
        datesAtInfoEvent.push_back(theme->infoLastChanged().value());
    });
    DevLive::Events themeEvents(theme->themeChanged());

    // Version 4 is read, and the date is sent before the event.
    const auto before = Platform::Date::now();
    // Saving by rename shows the file whole, which the count of exactly one info event further
    // down relies on.
    DevLive::saveByRename(folder / "themes/ocean/info.json", R"({"title": "Ocean", "tailwindVersion": "v4"})");
    ASSERT_TRUE(TestSupport::eventually([&] {
        std::lock_guard lock(mutex);
        return !datesAtInfoEvent.empty();
    }));
    // The version comes from "v4" in the new info; the first info had no such key.
    EXPECT_TRUE(theme->isTailwindV4());
    {
        std::lock_guard lock(mutex);
        EXPECT_GE(datesAtInfoEvent.front(), before);
    }

    // The theme document is kept as bytes, whatever they are.
    // A write in place can be seen half done (truncated, then filled): the last event carries the whole file.
    DevLive::writeInPlace(folder / "themes/ocean/theme.json", "{ not json");
    ASSERT_TRUE(themeEvents.waitFor(1));
    ASSERT_TRUE(TestSupport::eventually([&] { return theme->themeData() == Platform::dataFromString("{ not json"); }));

    // An info that does not decode is passed over: the next theme write arrives with no info event.
    DevLive::writeInPlace(folder / "themes/ocean/info.json", R"({"title": 42})");
    DevLive::writeInPlace(folder / "themes/ocean/theme.json", "{}");
    // The earlier write may already have sent two events, so this wait alone proves little, and
    // the bytes are polled next.
    ASSERT_TRUE(themeEvents.waitFor(2));
    ASSERT_TRUE(TestSupport::eventually([&] { return theme->themeData() == Platform::dataFromString("{}"); }));
    // Still the one event from the rename: the info with a number as its title changed nothing.
    EXPECT_EQ(infoEvents.count(), 1);
    EXPECT_EQ(theme->title(), "Ocean");

    // Deleting theme.json drops the bytes; deleting info.json keeps the last info.
    fs::remove(folder / "themes/ocean/theme.json");
    fs::remove(folder / "themes/ocean/info.json");
    EXPECT_TRUE(TestSupport::eventually([&] { return !theme->themeData(); }));
    EXPECT_EQ(theme->title(), "Ocean");
    // The sink holds references to the vector and the mutex, so it is detached while both still
    // exist.
    dateCheck.cancel();
}

TEST(DevTheme, WritesItsFilesAndReadsThemBack)
{
    TestSupport::ScratchFolder folder;
    folder.makeFolder("themes/ocean");
    auto theme = ThemeFolder::make(URL::fileURL(folder / "themes/ocean", URL::DirectoryHint::isDirectory));
    DevLive::Events infoEvents(theme->infoChanged());
    theme->writeInfo(Platform::dataFromString(R"({"subTitle": "Blue"})"));
    // The new subtitle is read after the event, since the test does not assume that writeInfo()
    // has updated the theme on return.
    ASSERT_TRUE(infoEvents.waitFor(1));
    EXPECT_EQ(theme->subTitle(), "Blue");
    theme->writeTheme(Platform::dataFromString("{}"));
    EXPECT_TRUE(TestSupport::eventually([&] { return theme->themeData() == Platform::dataFromString("{}"); }));
    // No temporary file is left beside them.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "themes/ocean"))
        ++entries;
    // The two entries are the info file and the theme file.
    EXPECT_EQ(entries, 2);
}
