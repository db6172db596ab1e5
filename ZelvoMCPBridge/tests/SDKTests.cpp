// The bridge between the official MCP SDK's client and server (Node), as an assistant uses it.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

using namespace ZelvoMCPBridgeTests;
using namespace std::chrono_literals;

namespace {

// Searches the PATH folders in order and returns the first executable "node", as a shell would.
std::optional<std::string> findNode()
{
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "";
    // The bound is inclusive so that an empty last entry is seen: for "/a:" the second round
    // starts at 3, the size, and finds "".
    for (size_t start = 0; start <= directories.size();) {
        size_t end = directories.find(':', start);
        std::string directory = directories.substr(start, end - start);
        // An empty PATH entry stands for the current directory; an unset PATH is treated as one
        // such entry.
        std::filesystem::path candidate = std::filesystem::path(directory.empty() ? "." : directory) / "node";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

// Skips, and does not fail, where Node or the npm packages are not installed.
TEST(BridgeWithSDK, RelaysBetweenTheOfficialClientAndServer)
{
    auto node = findNode();
    if (!node)
        GTEST_SKIP() << "node is not installed: run scripts/setup";
    std::filesystem::path source(ZELVO_SOURCE_DIR);
    if (!std::filesystem::exists(source / "node_modules/@modelcontextprotocol/sdk/package.json"))
        GTEST_SKIP() << "node_modules is missing: run scripts/setup (npm ci at the root)";

    ChildProcess script({ *node, (source / "ZelvoMCPBridge/tests/node/sdk-relay.mjs").string(), bridgeProgramPath() });
    std::string errors;
    // Error output is read on its own thread while this one reads standard output. Read one after
    // the other, a full pipe could block the script and with it the test.
    std::thread errorReader([&] { errors = script.readErrorToEnd(90s); });
    std::string output = script.readOutputToEnd(90s);
    // The join has to come before `errors` is used below.
    errorReader.join();
    auto status = script.waitForExit(5s);
    ASSERT_TRUE(status) << "the script did not end\n" << output << errors;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output << errors;
    // Exit status 0 alone is not enough: the script must also have reached its closing line.
    EXPECT_NE(output.find("all checks passed"), std::string::npos) << output << errors;
}
