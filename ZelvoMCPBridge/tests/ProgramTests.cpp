// The bridge as the assistant starts it: a child process with its environment and pipes.
#include "ChildProcess.h"
#include "JSONReply.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace ZelvoMCPBridgeTests;
using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

const std::string initializeLine = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})";

// Every POST gets the session S1, so a run that had at least one reply ends with a DELETE.
HTTPReply sessionReply(const HTTPRequest& request)
{
    if (request.method == "DELETE")
        return jsonReply(200);
    Json message = Json::parse(request.body);
    return jsonReply(200, Json { { "jsonrpc", "2.0" }, { "id", message["id"] }, { "result", Json::object() } }.dump(),
                                 "Mcp-Session-Id: S1\r\n");
}

// False also when there is no status or when a signal ended the process; WEXITSTATUS means
// something only after WIFEXITED.
bool exitedWith(const std::optional<int>& status, int code)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

} // namespace

TEST(BridgeProgram, RefusesAnUnusableEndpointURL)
{
    // An empty value, a scheme other than http, plain text and an address without a scheme. An
    // empty value is refused too and does not fall back to the default endpoint.
    for (const char* value : { "", "https://127.0.0.1:9712/mcp", "not a url", "127.0.0.1:9712" }) {
        SCOPED_TRACE(value);
        ChildProcess bridge({ bridgeProgramPath() }, { { "ZELVO_MCP_URL", value } });
        bridge.closeInput();
        EXPECT_EQ(bridge.readErrorToEnd(), std::string("ZelvoMCPBridge: invalid ZELVO_MCP_URL ") + value + "\n");
        // The complaint goes to standard error alone, as standard output is reserved for protocol
        // lines.
        EXPECT_EQ(bridge.readOutputToEnd(), "");
        EXPECT_TRUE(exitedWith(bridge.waitForExit(), 1));
    }
}

TEST(BridgeProgram, UsesTheDefaultEndpointWhenUnset)
{
    // The default port is fixed, so the test needs this very one and is skipped if another process
    // holds it.
    LoopbackServer server(sessionReply, { .address = "127.0.0.1", .port = 9712 });
    if (!server.isListening())
        GTEST_SKIP() << "port 9712 is in use on this machine";
    ChildProcess bridge({ bridgeProgramPath() }, { { "ZELVO_MCP_URL", std::nullopt } });
    bridge.send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    // A missing line becomes JSON null, whose "id" is not 1, so the check fails without an
    // exception.
    EXPECT_EQ(Json::parse(bridge.readLine().value_or("null"))["id"], 1);
    bridge.closeInput();
    EXPECT_TRUE(exitedWith(bridge.waitForExit(), 0));
    auto requests = server.waitForRequests(2);
    // The ping and the DELETE for the session that its reply opened.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/mcp");
    EXPECT_EQ(requests[0].header("host"), "127.0.0.1:9712");
    EXPECT_EQ(requests[1].method, "DELETE");
}

TEST(BridgeProgram, EndsInOrderWhenTheClientClosesItsEnd)
{
    LoopbackServer server(sessionReply);
    ChildProcess bridge({ bridgeProgramPath() }, { { "ZELVO_MCP_URL", server.url("/mcp") } });
    // Closed before anything is sent, so the write of the reply is bound to fail. The input stays
    // open, which means the exit comes from that failure and not from the end of input.
    bridge.closeOutput();
    bridge.send(initializeLine + "\n");
    // The reply cannot be written (EPIPE): the bridge closes the session and exits normally.
    auto status = bridge.waitForExit();
    EXPECT_TRUE(exitedWith(status, 0)) << "status " << status.value_or(-1);
    auto requests = server.waitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "DELETE");
}

TEST(BridgeProgram, KeepaliveIntervalCanBeShortenedForTests)
{
    LoopbackServer server(sessionReply);
    ChildProcess bridge({ bridgeProgramPath() },
                        { { "ZELVO_MCP_URL", server.url("/mcp") }, { "ZELVO_MCP_KEEPALIVE_INTERVAL", "0.05" } });
    bridge.send(initializeLine + "\n");
    // Takes the initialize reply out of the output, so the empty rest checked at the end proves
    // that ping replies are not written.
    bridge.readLine();
    auto requests = server.waitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, R"({"jsonrpc":"2.0","id":"zelvo-mcp-keepalive","method":"ping"})");
    bridge.closeInput();
    EXPECT_TRUE(exitedWith(bridge.waitForExit(), 0));
    EXPECT_EQ(bridge.readOutputToEnd(), "");
}
