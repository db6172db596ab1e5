/*
 * Reads a pack from a file tree in memory, writes it again and checks that nothing is added, lost
 * or replaced, for both sealings. The tree is listed before and after, then saved and loaded to
 * compare summaries.
 */
#include "../reader/PackFixture.h"
#include "../reader/PackSummary.h"

#include <TestSupport/Files.h>

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElementTests;

namespace {

/// Every path below the root, with its kind, so two trees compare by layout.
void listTree(const Platform::FileWrapper& folder, const std::string& path, std::vector<std::string>& into)
{
    for (const auto& [name, child] : folder.fileWrappers()) {
        auto childPath = path + name;
        // The slash tells a folder from a file of the same name.
        into.push_back(childPath + (child->isDirectory() ? "/" : ""));
        listTree(*child, childPath + "/", into);
    }
}

std::vector<std::string> treeOf(const Platform::FileWrapper& root)
{
    std::vector<std::string> paths;
    listTree(root, "", paths);
    return paths;
}

}

TEST(PackWriter, AReadPackWrittenAgainKeepsOneChildPerNameAndReadsBackEqual)
{
    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        TestSupport::ScratchFolder scratch;
        auto key = randomKey();
        auto root = buildPack(key, sealing);
        // Taken before the write, because the write returns this same root object and a later
        // listing would only be compared with itself.
        auto layout = treeOf(*root);
        auto pack = Pack::read(root, std::nullopt, key);
        auto before = summaryOf(*pack);
        auto packInfo = TNZelvoExtensions::childWrapper(*root, "packInfo");

        auto written = pack->makeFileWrapper(sealing);
        EXPECT_EQ(written, root);
        EXPECT_EQ(treeOf(*written), layout);
        // Compares pointers: the existing child must be reused, not replaced by an equal one.
        EXPECT_EQ(TNZelvoExtensions::childWrapper(*written, "packInfo"), packInfo);

        auto package = scratch / "again.zelvopack";
        written->write(package);
        EXPECT_EQ(summaryOf(*Pack::load(Platform::URL::fileURL(package), key)), before);
    }
}
