/*
 * Runs the folder monitors on real scratch folders and compares what their handlers get with what
 * was done on disk. The DirectoryMonitor tests wrap a monitor in WatchedFolder, which records
 * every difference and also applies it to a mirror list, so both the single steps and the
 * resulting listing can be checked. The FSEventsMonitor tests only count calls, because that
 * handler takes no arguments. Handlers may run on the event thread, so a test waits on a recorder
 * for something that must happen, and passes an EventBarrier before it asserts that nothing more
 * happened.
 */
#include "TNZelvoExtensions/DirectoryMonitor.h"
#include "TNZelvoExtensions/FSEventsMonitor.h"

#include "EventBarrier.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace TNZelvoExtensions;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

// One handler call: the names removed and inserted.
struct Change {
    std::vector<std::string> removed;
    std::vector<std::string> inserted;
    // Order counts as well as content: { "a", "b" } and { "b", "a" } are different changes.
    bool operator==(const Change&) const = default;
};

// Gives a failed EXPECT_EQ readable output: the rename of a to d prints as "-[a ] +[d ]".
std::ostream& operator<<(std::ostream& out, const Change& change)
{
    out << "-[";
    for (auto& name : change.removed)
        out << name << " ";
    out << "] +[";
    for (auto& name : change.inserted)
        out << name << " ";
    return out << "]";
}

// Starts watching in the constructor and collects what arrives. The handler captures `this`, so
// the object has to stay where it was built for as long as the monitor lives.
struct WatchedFolder {
    Recorder<Change> changes;
    std::mutex mutex;
    std::vector<URL> mirror; // the previous list with every difference applied
    std::shared_ptr<DirectoryMonitor> monitor;

    WatchedFolder(const fs::path& folder, DirectoryMonitor::Entries entries = DirectoryMonitor::Entries::all)
    {
        // The folder must exist already: directoryMonitor gives null otherwise, and the result is
        // used unchecked on the next line.
        monitor = directoryMonitor(URL::fileURL(folder), entries);
        monitor->onChange([this](const DirectoryMonitor::Difference& difference) {
            Change change;
            for (auto& removal : difference.removals)
                change.removed.push_back(removal.element.lastPathComponent());
            for (auto& insertion : difference.insertions)
                change.inserted.push_back(insertion.element.lastPathComponent());
            {
                // Held only while the mirror changes. The change is recorded after that, so a test
                // woken by `changes` reads a mirror that already includes it.
                std::lock_guard lock(mutex);
                mirror = difference.applied(mirror);
            }
            changes.add(change);
        });
    }
    // The handler writes to the other members, so the monitor is let go before they are destroyed.
    ~WatchedFolder() { monitor.reset(); }

    std::vector<std::string> mirroredNames()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> names;
        for (auto& url : mirror)
            names.push_back(url.lastPathComponent());
        return names;
    }
};

}

// Performs one change at a time and compares the difference it causes. The first call, made inside
// onChange, is a difference from the empty list, so files already there arrive as insertions.
TEST(DirectoryMonitor, HandsOverTheDifferenceOfEachChange)
{
    ScratchFolder scratch;
    auto folder = scratch.makeFolder("assets");
    scratch.write("assets/a", "");
    scratch.write("assets/b", "");
    EventBarrier barrier;
    WatchedFolder watched(folder);
    EXPECT_EQ(watched.changes.items(), (std::vector<Change> { { {}, { "a", "b" } } })); // during onChange

    struct Step {
        const char* what;
        std::function<void()> act;
        Change expected;
    };
    // The steps build on each other and cannot be reordered: "re-create" needs the b removed by
    // "delete". From a and b they lead to b, c, d and x.
    const Step steps[] = {
        { "create", [&] { scratch.write("assets/c", ""); }, { {}, { "c" } } },
        { "rename", [&] { fs::rename(folder / "a", folder / "d"); }, { { "a" }, { "d" } } },
        { "hidden entry", [&] { scratch.write("assets/.DS_Store", ""); }, {} },
        { "delete", [&] { fs::remove(folder / "b"); }, { { "b" }, {} } },
        { "re-create", [&] { scratch.write("assets/b", "again"); }, { {}, { "b" } } },
        { "folder tree", [&] { fs::create_directories(folder / "x/y/z"); }, { {}, { "x" } } },
    };
    for (const auto& step : steps) {
        // Taken before the act, so the calls from this index on belong to this step.
        size_t before = watched.changes.count();
        step.act();
        // The hidden entry must cause a call too, though its difference is empty: names starting
        // with a dot stay out of the list, but the event is still answered.
        ASSERT_TRUE(watched.changes.waitForCount(before + 1)) << step.what;
        barrier.pass();
        // A rename's two kernel events may be read apart: then a second, empty difference follows.
        Change merged;
        // Read after the barrier, so a late second call is included. Adding up { a } / { d } and
        // an empty difference gives the same result as a single call.
        auto changes = watched.changes.items();
        for (size_t i = before; i < changes.size(); ++i) {
            merged.removed.insert(merged.removed.end(), changes[i].removed.begin(), changes[i].removed.end());
            merged.inserted.insert(merged.inserted.end(), changes[i].inserted.begin(), changes[i].inserted.end());
        }
        EXPECT_EQ(merged, step.expected) << step.what;
    }
    // Checks the offsets in the differences as well as the names: a wrong position would leave the
    // mirror out of order.
    EXPECT_EQ(watched.mirroredNames(), (std::vector<std::string> { "b", "c", "d", "x" }));
}

TEST(DirectoryMonitor, DirectoriesOnlyNeverListsFiles)
{
    ScratchFolder scratch;
    auto folder = scratch.makeFolder("elements");
    scratch.write("elements/readme.txt", "");
    scratch.makeFolder("elements/Button");
    // Links count as what they lead to.
    fs::create_directory_symlink(folder / "Button", folder / "Linked");
    // Neither this link nor the dangling one may be listed: one leads to a file, the other to
    // nothing. "Linked" leads to a folder and is listed under its own name.
    fs::create_symlink(folder / "readme.txt", folder / "readme-link");
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    EventBarrier barrier;
    WatchedFolder watched(folder, DirectoryMonitor::Entries::directoriesOnly);
    scratch.write("elements/notes.txt", "");
    scratch.makeFolder("elements/Card");
    barrier.pass();
    EXPECT_EQ(watched.mirroredNames(), (std::vector<std::string> { "Button", "Card", "Linked" }));
    // The mirror shows only the end state. Going through each call also catches a file that was
    // inserted and removed again.
    for (const auto& change : watched.changes.items()) {
        for (const auto& name : change.inserted)
            EXPECT_FALSE(name.ends_with(".txt")) << name;
    }
}

TEST(DirectoryMonitor, ABurstOfFiveHundredFilesArrivesExactlyOnce)
{
    ScratchFolder scratch;
    auto folder = scratch.makeFolder("burst");
    EventBarrier barrier;
    WatchedFolder watched(folder);
    std::set<std::string> expected;
    for (int i = 0; i < 500; ++i) {
        std::string name = "file-" + std::to_string(i);
        scratch.write("burst/" + name, std::to_string(i));
        expected.insert(name);
    }
    barrier.pass();

    // A multiset keeps repeats, so a name reported in two calls makes 501 entries and fails the
    // comparison; a set would hide it.
    std::multiset<std::string> inserted;
    for (const auto& change : watched.changes.items()) {
        EXPECT_TRUE(change.removed.empty());
        inserted.insert(change.inserted.begin(), change.inserted.end());
    }
    EXPECT_EQ(inserted, std::multiset<std::string>(expected.begin(), expected.end()));
    auto names = watched.mirroredNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
}

// A failed listing must not be taken for an empty folder, which would report "a" as removed.
TEST(DirectoryMonitor, AFolderThatCannotBeListedDoesNotLookEmptied)
{
    ScratchFolder scratch;
    auto folder = scratch.makeFolder("watched");
    scratch.write("watched/a", "");
    EventBarrier barrier;
    WatchedFolder watched(folder);

    // The watch stays with the folder, but its old path no longer lists.
    fs::rename(folder, scratch / "moved");
    // Causes an event through the watch that moved along, at a time when the original path cannot
    // be read.
    scratch.write("moved/b", "");
    barrier.pass();
    // The one call is the first listing, made during onChange.
    EXPECT_EQ(watched.changes.count(), 1u);
    EXPECT_EQ(watched.mirroredNames(), std::vector<std::string> { "a" });
}

// A plain file, a missing path and a URL that is no file URL each give null instead of a monitor.
TEST(DirectoryMonitor, NeedsAnExistingFolder)
{
    ScratchFolder scratch;
    EXPECT_EQ(directoryMonitor(URL::fileURL(scratch.write("file", ""))), nullptr);
    EXPECT_EQ(directoryMonitor(URL::fileURL(scratch / "missing")), nullptr);
    EXPECT_EQ(directoryMonitor(*URL::parse("https://example.com/folder/")), nullptr);
    EXPECT_EQ(fsEventsMonitor(URL::fileURL(scratch / "missing"), [] { }), nullptr);
}

// listedDirectoryMonitor refuses a URL of the wrong kind, but does not check that the folder
// exists. That shows only in onChange, which then makes no call at all, not even with an empty
// difference.
TEST(DirectoryMonitor, AListedFolderIsNotLookedUpBeforeTheStart)
{
    ScratchFolder scratch;
    EXPECT_EQ(listedDirectoryMonitor(*URL::parse("https://example.com/a/")), nullptr);
    // Gone between the listing and the start: the monitor stays idle.
    auto gone = listedDirectoryMonitor(URL::fileURL(scratch / "gone", URL::DirectoryHint::isDirectory));
    ASSERT_NE(gone, nullptr);
    int calls = 0;
    gone->onChange([&](const DirectoryMonitor::Difference&) { ++calls; });
    EXPECT_EQ(calls, 0);

    scratch.makeFolder("there");
    scratch.write("there/a", "");
    // Declared before the monitor, so it outlives the handler that refers to it.
    std::vector<std::string> inserted;
    auto there = listedDirectoryMonitor(URL::fileURL(scratch / "there", URL::DirectoryHint::isDirectory));
    there->onChange([&](const DirectoryMonitor::Difference& difference) {
        for (const auto& insertion : difference.insertions)
            inserted.push_back(insertion.element.lastPathComponent());
    });
    EXPECT_EQ(inserted, (std::vector<std::string> { "a" })); // during onChange
}

TEST(FSEventsMonitor, ReportsChangesAnywhereInTheTree)
{
    ScratchFolder scratch;
    auto root = scratch.makeFolder("pack");
    scratch.write("pack/shared/old.html", "");
    Recorder<int> calls;
    auto monitor = fsEventsMonitor(URL::fileURL(root), [&] { calls.add(1); });
    ASSERT_NE(monitor, nullptr);
    EventBarrier barrier;

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        { "a file below an existing folder", [&] { scratch.write("pack/shared/old.html", "changed"); } },
        { "folders made at once with mkdir -p", [&] { fs::create_directories(root / "a/b/c"); } },
        { "a file three levels below", [&] { scratch.write("pack/a/b/c/deep.txt", "x"); } },
        { "appending to it", [&] { std::ofstream(root / "a/b/c/deep.txt", std::ios::app) << "y"; } },
        { "a folder moved in from outside", [&] { fs::rename(scratch.makeFolder("outside/inner"), root / "inner"); } },
        { "a file in the moved-in folder", [&] { scratch.write("pack/inner/x", ""); } },
        { "deleting a folder tree", [&] { fs::remove_all(root / "a"); } },
    };
    // Later steps use folders made by earlier ones, such as a/b/c, so they also prove that new
    // folders are watched. The barrier after each step keeps its late calls from satisfying the
    // next wait.
    for (const auto& step : steps) {
        size_t before = calls.count();
        step.act();
        EXPECT_TRUE(calls.waitForCount(before + 1)) << step.what;
        barrier.pass();
    }

    // A folder moved out of the tree is no longer watched.
    fs::rename(root / "inner", scratch / "gone");
    barrier.pass();
    // The move itself may cause calls. They are let through first, so that the count can change
    // only through the write to gone/y.
    size_t before = calls.count();
    scratch.write("gone/y", "");
    barrier.pass();
    EXPECT_EQ(calls.count(), before);

    fs::remove_all(root); // the root itself
    EXPECT_TRUE(calls.waitForCount(before + 1));
}

TEST(FSEventsMonitor, ABurstOfWritesEndsWithACallAfterTheLastOne)
{
    ScratchFolder scratch;
    auto root = scratch.makeFolder("tree");
    Recorder<int> calls;
    auto monitor = fsEventsMonitor(URL::fileURL(root), [&] { calls.add(1); });
    EventBarrier barrier;
    // Spreads the files over seven folders, d0 to d6: file 8 goes to d1/f8. The folders appear
    // during the burst, while events are already arriving.
    for (int i = 0; i < 500; ++i)
        scratch.write("tree/d" + std::to_string(i % 7) + "/f" + std::to_string(i), "x");
    barrier.pass();
    size_t afterBurst = calls.count();
    EXPECT_GE(afterBurst, 1u);
    // At most one call per kernel event: create, modify and close of each file, and each folder's creation.
    EXPECT_LE(afterBurst, 500u * 3 + 7);
    scratch.write("tree/d3/last", "x"); // every folder made during the burst is watched
    EXPECT_TRUE(calls.waitForCount(afterBurst + 1));
}

// Overflows the kernel's event queue on purpose. The monitor must then make a call without knowing
// what changed, and find new folders by looking at the tree.
TEST(FSEventsMonitor, LostEventsGiveOneCallAndFoldersMadeMeanwhileAreWatched)
{
    ScratchFolder scratch;
    auto root = scratch.makeFolder("tree");
    // Hold the event thread in a callback while far more events happen than the kernel keeps.
    std::mutex gate;
    // Locked before the blocker can be called, so its first callback stops at the gate and keeps
    // the shared event thread there.
    std::unique_lock closed(gate);
    Recorder<int> blocked;
    auto blocker = fsEventsMonitor(URL::fileURL(scratch.makeFolder("blocker")), [&] {
        blocked.add(1);
        std::lock_guard wait(gate);
    });
    Recorder<int> calls;
    auto monitor = fsEventsMonitor(URL::fileURL(root), [&] { calls.add(1); });
    scratch.write("blocker/go", "");
    // The flood may start only once the thread is held; before that it could keep emptying the
    // queue.
    ASSERT_TRUE(blocked.waitForCount(1));

    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    // Stays in use when the limit file cannot be opened.
    int limit = 16384;
    limitFile >> limit;
    // Each rename queues two events (moved from, moved to), which the kernel cannot merge.
    auto a = scratch.write("tree/a", ""), b = root / "b";
    // Even rounds rename a to b, odd rounds back. With a limit of 16384 that makes 32768 renames
    // and 65536 events, four times what the queue holds.
    for (int i = 0; i < 2 * limit; ++i)
        ASSERT_EQ(rename(i % 2 ? b.c_str() : a.c_str(), i % 2 ? a.c_str() : b.c_str()), 0);
    fs::create_directories(root / "made/while/blocked"); // its events are lost: only a look finds it
    closed.unlock();

    ASSERT_TRUE(calls.waitForCount(1));
    EventBarrier barrier;
    barrier.pass();
    // Counted after the barrier, so the next call can come only from the write into a folder whose
    // creation event was lost.
    size_t before = calls.count();
    scratch.write("tree/made/while/blocked/x", "");
    EXPECT_TRUE(calls.waitForCount(before + 1));
}
