/*
 * Checks how the files of a hooks folder are joined into one script and how that script follows
 * the disk. A watcher struct records each script sent, and the tests compare both the last one
 * sent and the cached one with the expected text.
 */
#include "TNElement/DevSharedHooks.h"

#include <TestSupport/Files.h>
#include <TestSupport/Waiting.h>

#include <Platform/URL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using TNElement::Dev::Shared::Hooks;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

struct Watched {
    std::shared_ptr<Hooks> hooks;
    TestSupport::Recorder<std::optional<std::string>> sent;
    Platform::AnyCancellable subscription;

    explicit Watched(const fs::path& folder)
        : hooks(Hooks::make(URL::fileURL(folder, URL::DirectoryHint::isDirectory)))
    {
        subscription = hooks->cachedJSChanged().sink([this](const std::optional<std::string>& js) { sent.add(js); });
    }
    // The sink goes first and the Hooks object second, while the recorder that the sink writes to
    // still exists.
    ~Watched()
    {
        subscription.cancel();
        hooks.reset();
    }
    // Waits until the last script sent is the expected one, then asks the object itself. Scripts
    // sent in between are ignored, so a change may arrive in several steps.
    bool waitForJS(const std::string& expected)
    {
        return sent.waitFor([&](const auto& items) { return !items.empty() && items.back() == expected; })
            && hooks->cachedJS() == expected;
    }
};

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}

TEST(DevSharedHooks, JoinsFilesInCanonicalNameOrderAndLeavesOutUnreadableOnes)
{
    TestSupport::ScratchFolder folder;
    folder.write("hooks/b", "B");
    folder.write("hooks/a", "A");
    folder.write("hooks/9", "nine");
    folder.write("hooks/10", "ten");
    folder.write("hooks/Z", "upper");
    folder.write("hooks/.hidden", "hidden");
    writeBytes(folder / "hooks/latin1", "caf\xe9");
    folder.makeFolder("hooks/sub");
    Watched watched(folder / "hooks");
    // Names compare character by character: "10" comes before "9", and "Z" before "a". The
    // separator stands between scripts, not after the last. The dot file, the subfolder and the
    // file whose lone byte E9 is not valid UTF-8 leave no trace, not even a separator.
    EXPECT_EQ(watched.hooks->cachedJS(), "ten;\n\nnine;\n\nupper;\n\nA;\n\nB");
}

TEST(DevSharedHooks, EmptyFolderGivesEmptyScriptAndMissingFolderGivesNone)
{
    TestSupport::ScratchFolder folder;
    folder.makeFolder("hooks");
    EXPECT_EQ(Hooks::make(URL::fileURL(folder / "hooks"))->cachedJS(), "");
    EXPECT_EQ(Hooks::make(URL::fileURL(folder / "missing"))->cachedJS(), std::nullopt);
}

TEST(DevSharedHooks, FollowsEditsAdditionsAndRemovalsOnDisk)
{
    TestSupport::ScratchFolder folder;
    folder.write("hooks/b", "B");
    Watched watched(folder / "hooks");
    ASSERT_EQ(watched.hooks->cachedJS(), "B");

    folder.write("hooks/a", "A");
    EXPECT_TRUE(watched.waitForJS("A;\n\nB"));

    // Saved as editors do: a new file renamed over the old one.
    folder.write("hooks/.a.tmp", "A2");
    fs::rename(folder / "hooks/.a.tmp", folder / "hooks/a");
    EXPECT_TRUE(watched.waitForJS("A2;\n\nB"));

    ASSERT_EQ(std::system(("sed -i s/B/B3/ '" + (folder / "hooks/b").string() + "'").c_str()), 0);
    EXPECT_TRUE(watched.waitForJS("A2;\n\nB3"));

    fs::remove(folder / "hooks/a");
    EXPECT_TRUE(watched.waitForJS("B3"));
}
