/*
 * Checks the bridge from both ends: JSON-RPC lines go in through BridgeHarness, and the tests
 * compare the lines that come out with the HTTP requests a scripted loopback endpoint has
 * recorded. A typical test sends lines, reads the expected replies, calls finish() and expects no
 * further output, then inspects the requests by position. That order matters, since finish() also
 * brings about the closing DELETE of a session, which counts as a request. SessionEndpoint plays a
 * host that hands out and forgets sessions; other tests script their replies directly.
 */
#include "BridgeHarness.h"
#include "JSONReply.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace ZelvoMCPBridge;
using namespace ZelvoMCPBridgeTests;
using namespace std::chrono_literals;

namespace {

// Kept as one exact string because tests compare it byte for byte with the recorded request body,
// also when the bridge replays it.
const std::string initializeLine
    = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})";

// The id 0 matches initializeLine. The version is a parameter so that a test can offer one the
// bridge must not send back.
std::string initializeReply(const std::string& version = "2025-06-18")
{
    return Json { { "jsonrpc", "2.0" }, { "id", 0 }, { "result", { { "protocolVersion", version } } } }.dump();
}

// Echoes id and method, so a test can tell which request a reply belongs to.
std::string resultFor(const HTTPRequest& request)
{
    if (request.body.empty())
        return "{}"; // the closing DELETE
    Json message = Json::parse(request.body);
    return Json { { "jsonrpc", "2.0" }, { "id", message["id"] }, { "result", { { "echo", message["method"] } } } }.dump();
}

// Needs a JSON body: parse() throws on an empty one, so a DELETE must be handled before this is
// called.
bool isNotification(const HTTPRequest& request)
{
    Json message = Json::parse(request.body);
    return !message.contains("id");
}

/// An endpoint with sessions: initialize hands out "S<n>", notifications get 202, requests an echo.
/// Requests with a session it no longer knows get 404, as the Streamable HTTP transport prescribes.
class SessionEndpoint {
public:
    SessionEndpoint()
        : server([this](const HTTPRequest& request) { return answer(request); })
    {
    }

    // The order of the checks matters. DELETE has no body to parse, and initialize must pass
    // before the session check because it is what creates the session.
    HTTPReply answer(const HTTPRequest& request)
    {
        if (request.method == "DELETE")
            return jsonReply(200);
        Json message = Json::parse(request.body);
        if (message.value("method", "") == "initialize") {
            // The counter goes up with every initialize, so the first session is S1 and one made
            // by a replay is S2. Tests tell the two apart by this.
            std::string session = "S" + std::to_string(++sessions);
            forgetSession(session);
            return jsonReply(200, initializeReply(), "Mcp-Session-Id: " + session + "\r\n");
        }
        // The error carries a null id, so the body alone does not say which request it refuses.
        if (request.header("mcp-session-id") != knownSession())
            return jsonReply(404, R"({"jsonrpc":"2.0","error":{"code":-32001,"message":"Session not found"},"id":null})");
        if (isNotification(request))
            return jsonReply(202);
        return jsonReply(200, resultFor(request));
    }

    /// Makes the endpoint know only `session` from now on, as after a restart of the host application.
    void forgetSession(const std::string& session = "")
    {
        // The test changes the session while the server may be answering, so both accessors take
        // the lock.
        std::lock_guard guard(mutex);
        currentSession = session;
    }
    std::string knownSession()
    {
        std::lock_guard guard(mutex);
        return currentSession;
    }

    std::atomic<int> sessions = 0;
    std::mutex mutex;
    std::string currentSession;
    // Declared last, so it is built after the state its handler uses and destroyed before it.
    LoopbackServer server;
};

// Throws when there is no line, so a missing reply fails the test at that point instead of reading
// an empty optional.
Json parsed(const std::optional<std::string>& line)
{
    if (!line)
        throw std::runtime_error("no line");
    return Json::parse(*line);
}

// Splits at line feeds; a final one adds no empty entry, so "a\nb" and "a\nb\n" both give two
// lines. Empty text gives none.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // Without a further line feed end is npos, and the huge length is cut by substr() to the
        // rest of the text.
        result.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

// Chunked transfer coding with an extension on every size line.
std::string chunked(const std::vector<std::string>& pieces)
{
    std::string body;
    for (const auto& piece : pieces) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx;ext=\"v\"\r\n", piece.size());
        body += size + piece + "\r\n";
    }
    return body + "0\r\n\r\n";
}

// at() throws if the reply is no error, so a result in its place fails the test.
std::string errorMessage(const Json& reply) { return reply.at("error").at("message").get<std::string>(); }

} // namespace

TEST(MCPBridge, RelaysCompleteLinesInOrderWithTheSession)
{
    SessionEndpoint endpoint;
    BridgeHarness bridge(endpoint.server.url("/mcp"));
    // Three messages, but the last has no line feed. Its id 2 must not show up anywhere, neither
    // as a reply nor as a request.
    bridge.send(initializeLine + "\n" + R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})" + "\n"
                + R"({"jsonrpc":"2.0","id":2,"method":"tools/call"})");
    EXPECT_EQ(parsed(bridge.readLine()), Json::parse(initializeReply()));
    EXPECT_EQ(parsed(bridge.readLine())["result"]["echo"], "tools/list");
    EXPECT_EQ(bridge.finish(), "") << "the unfinished last line is never sent";

    auto requests = endpoint.server.waitForRequests(3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, initializeLine);
    // Session id and protocol version are learned from the initialize reply, so the first request
    // can carry neither and the second carries both.
    EXPECT_FALSE(requests[0].has("mcp-session-id"));
    EXPECT_FALSE(requests[0].has("mcp-protocol-version"));
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    EXPECT_EQ(requests[0].header("accept"), "application/json, text/event-stream");
    EXPECT_EQ(requests[1].header("mcp-session-id"), "S1");
    EXPECT_EQ(requests[1].header("mcp-protocol-version"), "2025-06-18");
    // The third request being the DELETE also proves that the unfinished line was not posted.
    EXPECT_EQ(requests[2].method, "DELETE");
    EXPECT_EQ(requests[2].header("mcp-session-id"), "S1");
    EXPECT_EQ(requests[2].header("content-length"), "0");
}

TEST(MCPBridge, SkipsLinesThatAreNoMessages)
{
    LoopbackServer server([](const HTTPRequest& request) { return jsonReply(200, resultFor(request)); });
    BridgeHarness bridge(server.url("/mcp"));
    // Five lines to skip: blanks, a lone CR, a batch array, plain text and a string that is not
    // UTF-8. The sixth is a message with U+2028 in front and a CR behind, both of which must be
    // trimmed.
    bridge.send("   \t\n\r\n[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}]\nnot json\n{\"id\":\"\xff\"}\n"
                "\xE2\x80\xA8{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\r\n");
    // The first line out belongs to id 2, so the skipped lines got no error reply either.
    EXPECT_EQ(parsed(bridge.readLine())["id"], 2);
    EXPECT_EQ(bridge.finish(), "");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, R"({"jsonrpc":"2.0","id":2,"method":"ping"})") << "trimmed, otherwise unchanged";
}

TEST(MCPBridge, AnswersRequestsAtOnceWhenTheEndpointIsUnreachable)
{
    int closedPort;
    {
        // Borrows a free port and gives it up at the end of the block, which leaves a port number
        // that refuses connections.
        LoopbackServer probe([](const HTTPRequest&) { return jsonReply(200); });
        closedPort = probe.port();
    }
    std::string endpoint = "http://127.0.0.1:" + std::to_string(closedPort) + "/mcp";
    BridgeHarness bridge(endpoint);
    auto start = std::chrono::steady_clock::now();
    // Six messages, two answers: only ids 7 and "last" can be answered. An empty string, null,
    // true and a missing id all count as no usable id, and the empty rest from finish() shows that
    // none of them got a reply.
    bridge.send(R"({"jsonrpc":"2.0","id":7,"method":"ping"})" "\n"
                R"({"jsonrpc":"2.0","id":"","method":"ping"})" "\n"
                R"({"jsonrpc":"2.0","id":null,"method":"ping"})" "\n"
                R"({"jsonrpc":"2.0","id":true,"method":"ping"})" "\n"
                R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n"
                R"({"jsonrpc":"2.0","id":"last","method":"ping"})" "\n");
    Json first = parsed(bridge.readLine());
    Json second = parsed(bridge.readLine());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "refusal must not wait for the time-out";
    EXPECT_EQ(bridge.finish(), "");

    EXPECT_EQ(first["id"], 7);
    EXPECT_EQ(first["jsonrpc"], "2.0");
    EXPECT_EQ(first["error"]["code"], -32001);
    EXPECT_EQ(errorMessage(first),
              "Cannot reach Tavrin Zelvo at " + endpoint + ". Is the Zelvo app running? (ECONNREFUSED 111)");
    EXPECT_EQ(second["id"], "last");
}

TEST(MCPBridge, AnswersARequestWhoseReplyNeverEnds)
{
    // The body breaks off after the id key and no Content-Length announces its end, so only the
    // time-out can finish this exchange.
    LoopbackServer server([](const HTTPRequest&) {
        return HTTPReply::raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"id\":", true);
    });
    BridgeOptions options = BridgeHarness::shortTimeouts();
    // Short enough to keep the test quick; the answer expected below is the same sentence as for a
    // refused connection, with another code in the brackets.
    options.postTimeout = 200ms;
    BridgeHarness bridge(server.url("/mcp"), options);
    bridge.send(R"({"jsonrpc":"2.0","id":4,"method":"tools/call"})" "\n");
    Json reply = parsed(bridge.readLine());
    EXPECT_EQ(reply["id"], 4);
    EXPECT_EQ(errorMessage(reply),
              "Cannot reach Tavrin Zelvo at " + server.url("/mcp") + ". Is the Zelvo app running? (NSURLErrorDomain -1001)");
}

TEST(MCPBridge, ClassifiesReplies)
{
    const std::string request = R"({"jsonrpc":"2.0","id":5,"method":"tools/call"})";
    const std::string notification = R"({"jsonrpc":"2.0","method":"notifications/cancelled"})";
    // The error the bridge makes up itself when a request got no usable reply; the id 5 is that of
    // `request`.
    auto noReply = [](int status) {
        return R"({"jsonrpc":"2.0","id":5,"error":{"code":-32001,"message":"Tavrin Zelvo returned HTTP )"
            + std::to_string(status) + R"( without a reply"}})";
    };
    // One case each: the raw HTTP reply, the line sent and the lines the client must get. In the
    // chunked row the JSON of the second event is split across two pieces and has no id, so it
    // must come out joined and with id 5 added. In the row that only notifies, the notification is
    // passed on and the request still gets its own error.
    struct Row {
        const char* description;
        std::string reply;
        std::string line;
        std::vector<std::string> written;
    } rows[] = {
        { "202 with a body to a notification writes nothing", "HTTP/1.1 202 Accepted\r\n\r\n{\"id\":1}", notification, {} },
        { "202 to a request still answers it", "HTTP/1.1 202 Accepted\r\n\r\n{\"id\":5,\"result\":{}}", request,
          { noReply(202) } },
        { "500 with an empty body", "HTTP/1.1 500 Oops\r\n\r\n", request,
          { R"({"jsonrpc":"2.0","id":5,"error":{"code":-32001,"message":"Tavrin Zelvo returned HTTP 500"}})" } },
        { "500 with an empty body to a notification", "HTTP/1.1 500 Oops\r\n\r\n", notification, {} },
        { "200 with an empty body to a notification", "HTTP/1.1 200 OK\r\n\r\n", notification, {} },
        { "empty event stream", "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n", request, { noReply(200) } },
        { "body that is not JSON", "HTTP/1.1 200 OK\r\n\r\n<html>", request, { noReply(200) } },
        { "event stream that is not UTF-8", "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\ndata: {\"id\":5,\"x\":\"\xff\"}\n\n",
          request, { noReply(200) } },
        { "error body with a null id gets the request id",
          "HTTP/1.1 400 Bad\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":null,\"error\":{\"code\":-32600}}", request,
          { R"({"jsonrpc":"2.0","id":5,"error":{"code":-32600}})" } },
        { "blanks around a JSON body", "HTTP/1.1 200 OK\r\n\r\n \t\r\n{ \"id\" : 5 ,\n \"result\" : { } }\r\n", request,
          { R"({"id":5,"result":{}})" } },
        { "chunked event stream with extensions, CR LF and comments",
          "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n"
              + chunked({ ": comment\r\nevent: message\r\ndata: ",
                          "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/progress\"}\r\n\r\ndata: {\"r",
                          "esult\":{\"done\":true}}\r\n\r\n" }),
          request,
          { R"({"jsonrpc":"2.0","method":"notifications/progress"})", R"({"id":5,"result":{"done":true}})" } },
        { "stream that only notifies", "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\ndata: {\"method\":\"n\"}\n\n",
          request, { R"({"method":"n"})", noReply(200) } },
        { "reply nested too deep", "HTTP/1.1 200 OK\r\n\r\n{\"id\":5,\"result\":" + std::string(5000, '[') + std::string(5000, ']') + "}",
          request, { noReply(200) } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // Server and bridge are new for each row, so nothing carries over from the row before.
        LoopbackServer server([&](const HTTPRequest&) { return HTTPReply::raw(row.reply, false); });
        BridgeHarness bridge(server.url("/mcp"));
        bridge.send(row.line + "\n");
        // None of the replies opens a session and nothing is read earlier, so this is the complete
        // output for the row.
        auto written = lines(bridge.finish());
        // Must be an ASSERT, since the loop below indexes row.written by the count of lines
        // written.
        ASSERT_EQ(written.size(), row.written.size());
        for (size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(Json::parse(written[i]), Json::parse(row.written[i]));
            // dump() puts no blanks between tokens, so a line equal to its own dump has no stray
            // spacing.
            EXPECT_EQ(written[i], Json::parse(written[i]).dump()) << "compact";
        }
    }
}

TEST(MCPBridge, ReplaysTheSessionWhenTheEndpointForgotIt)
{
    SessionEndpoint endpoint;
    BridgeHarness bridge(endpoint.server.url("/mcp"));
    bridge.send(initializeLine + "\n");
    parsed(bridge.readLine());
    bridge.send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n");
    // A notification gives no output to wait for, so the test waits for its arrival. Otherwise the
    // session could be forgotten too early and the notification would meet the 404 instead of the
    // tools/call.
    endpoint.server.waitForRequests(2);
    // The host application restarted: a new session is needed, and the client does not notice.
    endpoint.forgetSession();
    bridge.send(R"({"jsonrpc":"2.0","id":3,"method":"tools/call"})" "\n");
    Json reply = parsed(bridge.readLine());
    EXPECT_EQ(reply["id"], 3);
    EXPECT_EQ(reply["result"]["echo"], "tools/call");
    EXPECT_EQ(bridge.finish(), "") << "the replayed initialize is never answered to the client";

    auto requests = endpoint.server.requests();
    // initialize, initialized, tools/call with S1 (404), then the replay: initialize, initialized
    // and tools/call with S2, and last the DELETE.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[2].header("mcp-session-id"), "S1");
    EXPECT_EQ(requests[3].body, initializeLine);
    EXPECT_FALSE(requests[3].has("mcp-session-id"));
    // Unlike the client's first initialize, the replayed one already carries the version agreed
    // before, though no session id.
    EXPECT_EQ(requests[3].header("mcp-protocol-version"), "2025-06-18");
    EXPECT_EQ(requests[4].body, R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    EXPECT_EQ(requests[4].header("mcp-session-id"), "S2");
    EXPECT_EQ(requests[5].body, R"({"jsonrpc":"2.0","id":3,"method":"tools/call"})");
    EXPECT_EQ(requests[5].header("mcp-session-id"), "S2");
    EXPECT_EQ(requests[6].method, "DELETE");
    EXPECT_EQ(requests[6].header("mcp-session-id"), "S2");
}

TEST(MCPBridge, ReplaysOnceAndOnlyWithASession)
{
    // Every request but initialize is refused with 404.
    std::atomic<int> initializeCount = 0;
    LoopbackServer server([&](const HTTPRequest& request) {
        // The method is checked first because the DELETE has no body, and parse() would throw on
        // it.
        if (request.method == "POST" && Json::parse(request.body).value("method", "") == "initialize")
            return jsonReply(200, initializeReply(), "Mcp-Session-Id: S" + std::to_string(++initializeCount) + "\r\n");
        return jsonReply(404, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32001,"message":"Session not found"}})");
    });
    BridgeHarness bridge(server.url("/mcp"));
    // Before any session a 404 is a reply like any other.
    bridge.send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    EXPECT_EQ(errorMessage(parsed(bridge.readLine())), "Session not found");
    // One request means that the 404 led to no replay.
    EXPECT_EQ(server.requests().size(), 1u);

    bridge.send(initializeLine + "\n");
    parsed(bridge.readLine());
    bridge.send(R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n");
    Json reply = parsed(bridge.readLine());
    EXPECT_EQ(reply["id"], 2);
    EXPECT_EQ(errorMessage(reply), "Session not found") << "a second 404 is handled as the reply";
    bridge.finish();
    auto requests = server.requests();
    // ping, initialize, ping (404), initialize, initialized, ping (404), DELETE
    ASSERT_EQ(requests.size(), 7u);
    // One initialize from the client and one from the replay; the second 404 must not start a
    // third.
    EXPECT_EQ(initializeCount, 2);
    EXPECT_EQ(requests[6].header("mcp-session-id"), "S2");
}

TEST(MCPBridge, SendsBackOnlyVisibleASCIISessionIdsAndVersions)
{
    std::atomic<int> count = 0;
    LoopbackServer server([&](const HTTPRequest& request) {
        // Replies go by arrival. The second one answers a ping with an initialize result, so the
        // bridge is offered a good session id and version after the bad pair.
        switch (++count) {
        case 1: // a session id with a non-ASCII letter and a version that would inject a header
            return jsonReply(200, initializeReply("2025-06-18\r\nX-Injected: 1"),
                                         "Mcp-Session-Id: s\xC3\xA9ssion\r\n");
        case 2:
            return jsonReply(200, initializeReply("2025-03-26"), "Mcp-Session-Id: good\r\n");
        default:
            return jsonReply(200, resultFor(request));
        }
    });
    BridgeHarness bridge(server.url("/mcp"));
    bridge.send(initializeLine + "\n" + R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n"
                + R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n");
    // Only the number of replies matters here; their content is not compared.
    for (int i = 0; i < 3; ++i)
        parsed(bridge.readLine());
    bridge.finish();
    auto requests = server.requests();
    // initialize, two pings and a DELETE, the last because the session "good" was accepted.
    ASSERT_EQ(requests.size(), 4u);
    // Both values from the first reply must be left out. Sent back as it stands, the version would
    // end its header line at the CR LF and add X-Injected as a line of its own.
    EXPECT_FALSE(requests[1].has("mcp-session-id"));
    EXPECT_FALSE(requests[1].has("mcp-protocol-version"));
    EXPECT_FALSE(requests[1].has("x-injected"));
    EXPECT_EQ(requests[2].header("mcp-session-id"), "good");
    EXPECT_EQ(requests[2].header("mcp-protocol-version"), "2025-03-26");
}

TEST(MCPBridge, PingsWhileASessionIsHeldWithoutWritingTheReply)
{
    SessionEndpoint endpoint;
    BridgeOptions options = BridgeHarness::shortTimeouts();
    options.keepaliveInterval = 50ms;
    BridgeHarness bridge(endpoint.server.url("/mcp"), options);
    bridge.send(initializeLine + "\n");
    EXPECT_EQ(parsed(bridge.readLine())["id"], 0);
    // The initialize and two pings. More may have come by the time the record is copied, hence the
    // GE below.
    auto requests = endpoint.server.waitForRequests(3);
    ASSERT_GE(requests.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(requests[i].body, R"({"jsonrpc":"2.0","id":"zelvo-mcp-keepalive","method":"ping"})");
        EXPECT_EQ(requests[i].header("mcp-session-id"), "S1");
        EXPECT_EQ(requests[i].header("mcp-protocol-version"), "2025-06-18");
    }
    EXPECT_EQ(bridge.finish(), "") << "ping replies never reach the client";
}

TEST(MCPBridge, ShutdownDoesNotWaitForAPingInFlight)
{
    std::atomic<int> count = 0;
    LoopbackServer server([&](const HTTPRequest& request) {
        // The first request is the initialize. After that, the DELETE is answered and anything
        // else is left hanging.
        if (++count == 1)
            return jsonReply(200, initializeReply(), "Mcp-Session-Id: S1\r\n");
        if (request.method == "DELETE")
            return jsonReply(200);
        return HTTPReply::raw("", true); // the ping never gets an answer
    });
    BridgeOptions options = BridgeHarness::shortTimeouts();
    options.keepaliveInterval = 20ms;
    // Far longer than the 5 s allowed below, so the test passes only if the shutdown gives up the
    // ping instead of waiting for it.
    options.postTimeout = 600s;
    BridgeHarness bridge(server.url("/mcp"), options);
    bridge.send(initializeLine + "\n");
    parsed(bridge.readLine());
    // Makes sure the ping has reached the server, so that finish() really starts with one in
    // flight.
    server.waitForRequests(2);
    auto start = std::chrono::steady_clock::now();
    bridge.finish();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    auto requests = server.waitForRequests(3);
    EXPECT_EQ(requests.back().method, "DELETE");
}

TEST(MCPBridge, NoDeleteWithoutASession)
{
    // The replies carry no Mcp-Session-Id, so there is no session to close.
    LoopbackServer server([](const HTTPRequest& request) { return jsonReply(200, resultFor(request)); });
    BridgeHarness bridge(server.url("/mcp"));
    bridge.send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    parsed(bridge.readLine());
    bridge.finish();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
}

TEST(MCPBridge, DropsOverlongLinesAndKeepsRunning)
{
    LoopbackServer server([](const HTTPRequest& request) { return jsonReply(200, resultFor(request)); });
    BridgeHarness bridge(server.url("/mcp")); // the real limit of 64 MiB
    // 65 << 20 is 68157440 bytes of text, above the limit of 67108864. The id stands behind the
    // text, so the bridge must still find it in a line it does not keep whole.
    std::string huge = R"({"jsonrpc":"2.0","method":"tools/call","params":{"text":")" + std::string(65 << 20, 'x')
        + R"("},"id":"big"})" "\n";
    // Written from a second thread so that the test can read meanwhile; a line of this size need
    // not fit into the channel to the bridge at once.
    std::thread writer([&] {
        bridge.send(huge);
        bridge.send(R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n");
    });
    Json dropped = parsed(bridge.readLine(60s));
    writer.join();
    EXPECT_EQ(dropped["id"], "big");
    EXPECT_EQ(errorMessage(dropped), "Message dropped by ZelvoMCPBridge: longer than 67108864 bytes");
    EXPECT_EQ(parsed(bridge.readLine())["id"], 2);
    bridge.finish();
    // Only the ping with id 2 got through, which shows that the bridge goes on after a dropped
    // line.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(MCPBridge, AnswersMessagesNestedTooDeepInsteadOfCrashing)
{
    LoopbackServer server([](const HTTPRequest& request) { return jsonReply(200, resultFor(request)); });
    BridgeHarness bridge(server.url("/mcp"));
    // Two lines nested 200000 levels deep. The first has its id behind the nesting and must be
    // answered; the second is never closed and has no id, so it yields nothing.
    bridge.send(R"({"jsonrpc":"2.0","method":"x","params":)" + std::string(200000, '[') + std::string(200000, ']')
                + R"(,"id":12})" "\n" + std::string(200000, '{') + "\n");
    Json reply = parsed(bridge.readLine());
    EXPECT_EQ(reply["id"], 12);
    EXPECT_EQ(errorMessage(reply), "Message dropped by ZelvoMCPBridge: nested deeper than 512 levels");
    EXPECT_EQ(bridge.finish(), "");
    // Both lines were stopped before the endpoint.
    EXPECT_TRUE(server.requests().empty());
}
