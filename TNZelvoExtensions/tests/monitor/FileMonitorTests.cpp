/*
 * Runs FileMonitor on real files that are appended to, truncated, replaced, moved away and
 * deleted, and checks which contents and which "gone" calls reach the handlers. Most tests use
 * Watched, which records both; the first content arrives inside onChange, later ones through the
 * event thread. A test waits for an expected content before its next change, since changes made
 * close together may be delivered as one. Before asserting that nothing further came, it passes an
 * EventBarrier, which has to exist before that point. Later tests cover failed starts, decoding
 * into types and releasing the monitor.
 */
#include "TNZelvoExtensions/FileMonitor.h"

#include "EventBarrier.h"

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

#include <Platform/PropertyList.h>

#include <fcntl.h>
#include <unistd.h>

using namespace TNZelvoExtensions;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so the text is written out and the file closed before the function
// returns.
void append(const fs::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// Writes over the start of the file without changing its length.
void overwriteInPlace(const fs::path& path, std::string_view text)
{
    // Opening for both reading and writing keeps the existing bytes, where a plain output stream
    // would empty the file first. The file has to exist.
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << text;
}

// Records the contents as text and counts the calls that report the file gone. The callbacks
// capture `this`, so the object must stay in place while the monitor lives.
struct Watched {
    Recorder<std::string> contents;
    Recorder<int> gone;
    std::shared_ptr<FileMonitor> monitor;

    explicit Watched(const fs::path& path)
    {
        monitor = fileMonitor(URL::fileURL(path));
        // fileMonitor gives null when nothing is at the path; nothing is recorded then.
        if (monitor) {
            monitor->onChange([this](const Platform::Data& data) { contents.add(Platform::stringFromData(data)); },
                [this] { gone.add(1); });
        }
    }
    // Lets go of the monitor before the recorders its callbacks write to.
    ~Watched() { monitor.reset(); }

    // Makes a condition for waitFor that looks only at the newest content, so it holds however
    // many intermediate contents came before. The empty check comes first because back() needs an
    // element.
    auto lastIs(std::string expected)
    {
        return [expected](const std::vector<std::string>& items) { return !items.empty() && items.back() == expected; };
    }
};

}

TEST(FileMonitor, DeliversTheWholeContentAfterEveryChange)
{
    ScratchFolder scratch;
    auto path = scratch.write("template.html", "one");
    EventBarrier barrier;
    Watched watched(path);
    EXPECT_EQ(watched.contents.items(), std::vector<std::string> { "one" }); // during onChange, on this thread

    append(path, "two");
    // Waiting after each change keeps two of them from being read as one, which the exact list at
    // the end depends on.
    ASSERT_TRUE(watched.contents.waitFor(watched.lastIs("onetwo")));
    fs::resize_file(path, 3); // truncation without opening the file
    ASSERT_TRUE(watched.contents.waitFor(watched.lastIs("one")));
    overwriteInPlace(path, "ONE"); // same length, new bytes
    ASSERT_TRUE(watched.contents.waitFor(watched.lastIs("ONE")));
    overwriteInPlace(path, "ONE"); // no change of content: nothing to hand over
    barrier.pass();

    // Four contents for five states of the file: the second "ONE" equals the content delivered
    // last and is left out. "one" appears twice because another content came between.
    EXPECT_EQ(watched.contents.items(), (std::vector<std::string> { "one", "onetwo", "one", "ONE" }));
    EXPECT_EQ(watched.gone.count(), 0u);
}

TEST(FileMonitor, FollowsASaveThatRenamesANewFileOverTheOld)
{
    ScratchFolder scratch;
    auto path = scratch.write("page.html", "old");
    EventBarrier barrier;
    Watched watched(path);

    // The rename puts a different file at the path, while the one watched so far loses its name.
    // The monitor has to move on to the new file and must not report the old one as gone.
    fs::rename(scratch.write("page.html.tmp", "new"), path);
    ASSERT_TRUE(watched.contents.waitFor(watched.lastIs("new")));
    append(path, "er"); // the new file is the one watched now
    ASSERT_TRUE(watched.contents.waitFor(watched.lastIs("newer")));
    barrier.pass();

    EXPECT_EQ(watched.contents.items(), (std::vector<std::string> { "old", "new", "newer" }));
    EXPECT_EQ(watched.gone.count(), 0u);
}

TEST(FileMonitor, FollowsAReplacementWhileTheOldFileIsStillOpen)
{
    ScratchFolder scratch;
    auto path = scratch.write("hooks.js", "v1");
    int holder = open(path.c_str(), O_RDONLY); // delays the deletion event of the replaced file
    ASSERT_GE(holder, 0);
    Watched watched(path);

    fs::rename(scratch.write("hooks.js.tmp", "v2"), path);
    // Checked while the old file is still held open, so the monitor cannot be relying on its
    // deletion event.
    EXPECT_TRUE(watched.contents.waitFor(watched.lastIs("v2")));
    close(holder);
}

TEST(FileMonitor, FollowsASaveThatMovesTheFileToABackupFirst)
{
    // The save of vim and neovim with their default backup: the file is renamed away, a new file is
    // written at the path, the backup is deleted. A long grace period makes sure the monitor has seen the
    // file gone, and found nothing at the path, before the new file arrives.
    FileMonitor::setReattachGracePeriod(std::chrono::seconds(2));
    ScratchFolder scratch;
    auto path = scratch.write("card.html", "old");
    EventBarrier barrier;
    Watched watched(path);

    fs::rename(path, scratch / "card.html~");
    // Makes sure the move away has been handled while the path is still empty. Without this the
    // new file could be there already, and the grace period would not be exercised.
    barrier.pass();
    scratch.write("card.html", "new");
    fs::remove(scratch / "card.html~");
    ASSERT_TRUE(watched.contents.waitFor(watched.lastIs("new")));
    append(path, "er");
    ASSERT_TRUE(watched.contents.waitFor(watched.lastIs("newer")));
    // The period is set for the class, not for one monitor, so two seconds would also slow the
    // tests that follow.
    FileMonitor::setReattachGracePeriod(std::chrono::milliseconds(100));

    EXPECT_EQ(watched.contents.items(), (std::vector<std::string> { "old", "new", "newer" }));
    EXPECT_EQ(watched.gone.count(), 0u);
}

TEST(FileMonitor, ReportsAFileGoneForGoodOnce)
{
    ScratchFolder scratch;
    auto path = scratch.write("info.json", "{}");
    EventBarrier barrier;
    Watched watched(path);

    fs::remove(path);
    // Comes only after the grace period has passed with nothing at the path. From then on the
    // monitor has finished with this path.
    ASSERT_TRUE(watched.gone.waitForCount(1));
    scratch.write("info.json", "{\"again\":true}"); // a new file later is not followed any more
    barrier.pass();

    EXPECT_EQ(watched.gone.count(), 1u);
    EXPECT_EQ(watched.contents.items(), std::vector<std::string> { "{}" });
}

// Appends 500 lines without waiting. The monitor may skip intermediate states, but must end with
// the full text.
TEST(FileMonitor, ManyWritesInABurstLoseNothingAndRepeatNothing)
{
    ScratchFolder scratch;
    auto path = scratch.write("log.txt", "");
    EventBarrier barrier;
    Watched watched(path);

    std::string expected;
    for (int i = 0; i < 500; ++i) {
        std::string line = std::to_string(i) + "\n";
        append(path, line);
        expected += line;
    }
    ASSERT_TRUE(watched.contents.waitFor(watched.lastIs(expected)));
    barrier.pass();

    auto contents = watched.contents.items();
    // Writes that land before a read arrive together; every content handed over is a new one, in order.
    for (size_t i = 1; i < contents.size(); ++i) {
        // Strictly longer means no content came twice, and the prefix check means none came out of
        // order or damaged. "", "0\n", "0\n1\n2\n" passes although "0\n1\n" was never seen on its
        // own.
        EXPECT_GT(contents[i].size(), contents[i - 1].size()) << i;
        EXPECT_TRUE(contents[i].starts_with(contents[i - 1])) << i;
    }
    EXPECT_EQ(contents.back(), expected);
}

TEST(FileMonitor, NeedsSomethingAtThePath)
{
    ScratchFolder scratch;
    EXPECT_EQ(fileMonitor(URL::fileURL(scratch / "missing.txt")), nullptr);
    EXPECT_EQ(fileMonitor(*URL::parse("https://example.com/a.txt")), nullptr);

    auto folder = fileMonitor(URL::fileURL(scratch.path)); // accepted; reading it fails
    ASSERT_NE(folder, nullptr);
    // 1 stands for a content and 2 for "gone". A start that fails must cause neither, only the
    // printed line.
    Recorder<int> calls;
    TestSupport::CapturedLines captured;
    folder->onChange([&](const Platform::Data&) { calls.add(1); }, [&] { calls.add(2); });
    std::string printed = captured.take();
    EXPECT_TRUE(printed.starts_with("FILE MONITOR ERROR ")) << printed;
    EXPECT_EQ(calls.count(), 0u);
}

// listedFileMonitor refuses a URL that is no file URL but does not look for the file, so a missing
// one gives a monitor whose start fails.
TEST(FileMonitor, AListedFileIsNotLookedUpBeforeTheStart)
{
    ScratchFolder scratch;
    EXPECT_EQ(listedFileMonitor(*URL::parse("https://example.com/a.txt")), nullptr);

    auto path = scratch.write("x.txt", "x");
    Recorder<std::string> contents;
    auto listed = listedFileMonitor(URL::fileURL(path));
    ASSERT_NE(listed, nullptr);
    listed->onChange([&](const Platform::Data& data) { contents.add(std::string(data.begin(), data.end())); }, [] { });
    EXPECT_EQ(contents.items(), (std::vector<std::string> { "x" }));

    // Gone between the listing and the start: the start fails as for any monitor.
    auto gone = listedFileMonitor(URL::fileURL(scratch / "gone.txt"));
    ASSERT_NE(gone, nullptr);
    TestSupport::CapturedLines captured;
    Recorder<int> calls;
    gone->onChange([&](const Platform::Data&) { calls.add(1); }, [&] { calls.add(2); });
    std::string printed = captured.take();
    EXPECT_TRUE(printed.starts_with("FILE MONITOR ERROR ")) << printed;
    EXPECT_EQ(calls.count(), 0u);
}

// The file is there when the monitor is made and gone when it starts, so the failure falls into
// onChange.
TEST(FileMonitor, StartFailureIsPrintedAndLeavesTheMonitorIdle)
{
    ScratchFolder scratch;
    auto path = scratch.write("x.txt", "x");
    auto monitor = fileMonitor(URL::fileURL(path));
    fs::remove(path);
    TestSupport::CapturedLines captured;
    auto same = monitor->onChange([](const Platform::Data&) { }, [] { });
    std::string printed = captured.take();
    // onChange returns the monitor itself even after a failed start, which is what allows it to be
    // chained to fileMonitor as in the decoding tests.
    EXPECT_EQ(same, monitor);
    EXPECT_TRUE(printed.starts_with("FILE MONITOR ERROR ")) << printed;
}

namespace {

// The type for onChange<PackInfo>: each content is decoded into it before the handler is called.
struct PackInfo {
    std::string name;
    static PackInfo decode(const Platform::Decoder& decoder) { return { decoder.container().decode<std::string>("name") }; }
    void encode(Platform::Encoder& encoder) const { encoder.container().encode("name", name); }
};

}

TEST(FileMonitor, DecodesTheContent)
{
    ScratchFolder scratch;
    // Neither 0xFF nor 0xFE can occur in UTF-8, so this cannot be read as text. The handler is
    // still called, with an empty string.
    auto textPath = scratch.write("text.txt", std::string("\xff\xfe", 2));
    Recorder<std::string> texts;
    auto textMonitor = fileMonitor(URL::fileURL(textPath))->onChange<std::string>([&](const std::string& text) { texts.add(text); }, [] { });
    EXPECT_EQ(texts.items(), std::vector<std::string> { "" }); // not UTF-8: the empty text

    auto jsonPath = scratch.write("info.json", R"({"name":"Basic"})");
    Recorder<std::string> names;
    auto jsonMonitor = fileMonitor(URL::fileURL(jsonPath))->onChange<PackInfo>([&](const PackInfo& info) { names.add(info.name); }, [] { });
    EXPECT_EQ(names.items(), std::vector<std::string> { "Basic" });

    EventBarrier barrier;
    std::ofstream(jsonPath) << "{ not json";
    // Has the broken content read before it is replaced. Otherwise the monitor might see only the
    // final text and the skipping would go untested.
    barrier.pass();
    std::ofstream(jsonPath) << R"({"name":"Renamed"})";
    ASSERT_TRUE(names.waitForCount(2));
    EXPECT_EQ(names.items(), (std::vector<std::string> { "Basic", "Renamed" })); // undecodable content skipped
}

// The same PackInfo is read from a binary and from an XML property list. The content decides the
// format: both files are named .json.
TEST(FileMonitor, DecodesPropertyListsWhenTheContentIsNoJSON)
{
    ScratchFolder scratch;
    Platform::PropertyList::Dictionary dictionary { { "name", Platform::PropertyList(std::string("Binary")) } };
    auto binary = Platform::PropertyList::writeBinary(Platform::PropertyList(dictionary));
    auto binaryPath = scratch.write("binary.json", std::string(binary.begin(), binary.end()));
    auto xmlPath = scratch.write("xml.json", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>name</key><string>XML</string></dict></plist>)");
    Recorder<std::string> names;
    auto binaryMonitor = fileMonitor(URL::fileURL(binaryPath))->onChange<PackInfo>([&](const PackInfo& info) { names.add(info.name); }, [] { });
    auto xmlMonitor = fileMonitor(URL::fileURL(xmlPath))->onChange<PackInfo>([&](const PackInfo& info) { names.add(info.name); }, [] { });
    // No wait is needed, as each first content is decoded and delivered inside its own onChange,
    // in the order of the two calls.
    EXPECT_EQ(names.items(), (std::vector<std::string> { "Binary", "XML" }));

    struct Row {
        const char* description;
        std::string bytes;
        // nullopt means that the bytes are neither JSON nor a property list.
        std::optional<Platform::JSON> expected;
    };
    // Shows how kinds without a JSON counterpart are mapped: data becomes its Base64 text, and a
    // date the seconds since the start of 2001 in UTC, so one minute past midnight gives 60.0.
    const Row rows[] = {
        { "JSON text", R"({"a":[1,2.5,true,null]})", Platform::JSON::parse(R"({"a":[1,2.5,true,null]})") },
        { "XML list of every plain kind", R"(<plist version="1.0"><array><integer>-3</integer><real>1.5</real><false/><string>s</string><data>AAE=</data><date>2001-01-01T00:01:00Z</date></array></plist>)",
            Platform::JSON::parse(R"([-3,1.5,false,"s","AAE=",60.0])") },
        { "neither", "{ not json", std::nullopt },
        { "empty", "", std::nullopt },
    };
    for (const auto& row : rows) {
        auto json = FileMonitor::decodableJSON(Platform::dataFromString(row.bytes));
        EXPECT_EQ(json, row.expected) << row.description;
    }
}

TEST(FileMonitor, NoCallAfterRelease)
{
    ScratchFolder scratch;
    auto path = scratch.write("a.txt", "a");
    EventBarrier barrier;
    auto watched = std::make_unique<Watched>(path);
    append(path, "b");
    ASSERT_TRUE(watched->contents.waitFor(watched->lastIs("ab")));
    auto recorded = watched->contents.items();
    // Releases only the monitor. The recorder lives on, so a late call would show up in it.
    watched->monitor.reset();
    append(path, "c");
    // Gives the event of the last write time to arrive; without it an unchanged list would prove
    // nothing.
    barrier.pass();
    EXPECT_EQ(watched->contents.items(), recorded);
}

// Drops the last reference held here from inside the content callback, which must still be able to
// finish.
TEST(FileMonitor, MayBeReleasedFromItsOwnCallback)
{
    ScratchFolder scratch;
    auto path = scratch.write("a.txt", "a");
    Recorder<std::string> contents;
    std::shared_ptr<FileMonitor> monitor = fileMonitor(URL::fileURL(path));
    // Guards `monitor`, which the callback resets on the event thread and the test reads on its
    // own.
    std::mutex mutex;
    int calls = 0; // only touched by the callbacks, which never overlap
    monitor->onChange(
        [&](const Platform::Data& data) {
            // The first call comes during onChange with "a", while the monitor is still being
            // started through this pointer. The second follows the append and does the release.
            if (++calls == 2) {
                std::lock_guard lock(mutex);
                monitor.reset();
            }
            // Runs after the release as well, so reaching two records shows that the callback and
            // its data outlasted the reset.
            contents.add(Platform::stringFromData(data));
        },
        [] { });
    append(path, "b");
    ASSERT_TRUE(contents.waitForCount(2));
    std::lock_guard lock(mutex);
    EXPECT_EQ(monitor, nullptr);
}
