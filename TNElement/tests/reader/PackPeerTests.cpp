// Both ways with an independent peer written in Python from the package layout alone: its packs load
// here, and packages written with our wrappers read there into the same summary.

#include "PackFixture.h"
#include "PackSummary.h"

#include <TNZelvoIL/DataCollection.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace TNElement;
using namespace TNElementTests;
using nlohmann::json;

namespace {

const std::string peer = std::string(ZELVO_SOURCE_DIR) + "/TNElement/tests/reader/pack_peer.py";
const std::string ilFixture = std::string(ZELVO_SOURCE_DIR) + "/TNZelvoIL/tests/fixtures/every-segment.tnil";

// Gives each test its own scratch folder and random key, and runs the Python peer with them.
// GoogleTest builds a new fixture object for each test, so packages and keys are not shared
// between tests.
class PackPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/python3")) << "the peer needs /usr/bin/python3 with python3-cryptography";
        keyFile = folder.write("key", key.key);
    }

    // The key reaches the peer on standard input, not among the arguments, and what the peer
    // prints goes to output or is dropped. A fatal check here leaves only this function, not the
    // calling test, which then goes on and fails at its next step.
    void runPeer(const std::string& arguments, const std::filesystem::path& output = "/dev/null")
    {
        std::string command = "/usr/bin/python3 " + peer + " " + arguments + " < " + keyFile.string() + " > " + output.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    TestSupport::ScratchFolder folder;
    TNZelvoExtensions::EncryptionKey key = randomKey();
    std::filesystem::path keyFile;
};

}

TEST_F(PackPeer, ItsPacksLoadAndEqualWhatItWrote)
{
    for (const char* sealing : { "sealed", "plain" }) {
        SCOPED_TRACE(sealing);
        auto package = folder / (std::string(sealing) + ".zelvopack");
        runPeer("write " + package.string() + " " + sealing + " " + ilFixture);
        auto summaryFile = folder / (std::string(sealing) + ".json");
        runPeer("read " + package.string(), summaryFile);

        auto pack = Pack::load(Platform::URL::fileURL(package), key);
        // The peer's own summary of its package is the reference. It is normalised first so that
        // both sides can be compared as JSON.
        EXPECT_EQ(summaryOf(*pack), peerSummaryNormalised(parsed(TestSupport::readFile(summaryFile))));

        // Records the summary leaves out.
        const auto& card = *pack->elements().at("card");
        EXPECT_EQ(card.subTitle(), "A card");
        EXPECT_EQ(card.defaultDisplayMode(), TNZelvoIL::NodeDisplayMode::hiddenInEditor);
        // Goes from the element's default context through its first collection to the first child,
        // whose own context holds the title.
        EXPECT_EQ(card.defaultContext()->dataCollections().at(0)->children().at(0)->context->value<std::string>("title"), "Hi");
        EXPECT_TRUE(pack->themes().at("ocean")->isTailwindV4());
        EXPECT_EQ(pack->themes().at("ocean")->icon()->pixelWidth(), 1);
        EXPECT_EQ(pack->componentGroups().at("basics").size(), 1u);
    }
}

TEST_F(PackPeer, ItReadsOurPackagesIntoTheSameSummary)
{
    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        auto package = folder / (std::string(sealingName(sealing)) + "-ours.zelvopack");
        // Here the package is ours and the same bytes are read twice, by the peer and by
        // Pack::load, and both summaries must agree.
        buildPack(key, sealing)->write(package);
        auto summaryFile = folder / (std::string(sealingName(sealing)) + "-ours.json");
        runPeer("read " + package.string(), summaryFile);
        auto pack = Pack::load(Platform::URL::fileURL(package), key);
        EXPECT_EQ(summaryOf(*pack), peerSummaryNormalised(parsed(TestSupport::readFile(summaryFile))));
    }
}
