#pragma once

#include "EndpointURL.h"
#include "HTTPClient.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ZelvoMCPBridge {

using Json = nlohmann::json;

struct BridgeOptions {
    int inputFd = 0;
    int outputFd = 1;
    std::chrono::duration<double> keepaliveInterval = std::chrono::seconds(300);
    /// Longer input lines are dropped (with an error reply when they carry an id) instead of buffered.
    size_t maxLineLength = size_t(64) << 20;
    std::chrono::duration<double> postTimeout = std::chrono::seconds(600);
    std::chrono::duration<double> deleteTimeout = std::chrono::seconds(2);
};

/// One HTTP reply as the relay needs it.
struct HTTPResult {
    std::int64_t status = 0;
    std::optional<std::string> sessionId;
    std::string contentType;
    std::string body;
};

/// Relays newline-delimited JSON-RPC messages between a pair of file descriptors (standard input and
/// output) and the host application's MCP endpoint, holding the MCP session: it stores the session id the
/// endpoint hands out, replays the client's `initialize` when the endpoint has forgotten the session,
/// pings the endpoint while a session is held, and deletes the session at the end of input.
///
/// Every request with an id gets exactly one reply line: the endpoint's, or a -32001 error naming why
/// there was none (endpoint unreachable, HTTP error, a reply that yields no message, an over-long line).
class MCPBridge {
public:
    MCPBridge(EndpointURL endpoint, BridgeOptions options = {});
    ~MCPBridge();
    MCPBridge(const MCPBridge&) = delete;
    MCPBridge& operator=(const MCPBridge&) = delete;

    /// Reads and relays lines until the input ends or the output is closed, then shuts the session down.
    void run();

private:
    void handleLine(std::string_view message);
    /// Answers a line that is not forwarded (too long, too deep) when an id can be found in it.
    void answerDroppedLine(const std::optional<std::string>& idText, const std::string& why);
    void forward(std::string_view message, const Json& request, bool isRetry);
    HTTPResult post(std::string_view body, bool withSession, const CancellationSignal* cancel = nullptr);
    bool reinitialize();
    void handleResult(const HTTPResult& result, const Json& request);
    void transportFailureReply(const Json& request, const HTTPFailure& failure);
    void startKeepalive();
    void keepaliveLoop();
    void shutdown();
    void stopKeepalive();

    void deliverEventStream(std::string_view body, const std::optional<Json>& id);
    void deliver(std::string_view body, const std::optional<Json>& id);
    void captureProtocolVersion(std::string_view body);
    void storeProtocolVersion(const Json& message);
    void write(const Json& object);
    void writeError(const Json& id, const std::string& message);

    const EndpointURL endpoint_;
    const BridgeOptions options_;

    std::mutex lock_; // guards the fields below up to the main-thread-only ones
    std::optional<std::string> sessionId_;
    std::optional<std::string> protocolVersion_;
    std::optional<std::string> initializeBody_;
    std::thread keepaliveThread_;
    bool keepaliveStopping_ = false;
    std::condition_variable keepaliveWake_;
    CancellationSignal keepaliveCancel_;

    // Main thread only.
    bool outputClosed_ = false;
    std::optional<Json> unansweredId_; ///< The id of the request in flight until a reply to it is written.
    std::string noReplyReason_;
};

/// The id rule for requests and replies: a non-empty text or a number (not a boolean); otherwise nothing.
std::optional<Json> requestId(const Json& message);

/// Gives an id-less reply the id of the request it answers. Messages that carry their own id, and requests
/// or notifications from the endpoint, pass unchanged; an id-less reply with no request id is dropped.
std::optional<Json> withRequestId(Json object, const std::optional<Json>& id);

/// Strips tab, line feed, carriage return and space from both ends.
std::string_view trimReplyBody(std::string_view body);

/// The message text of every event of a server-sent event stream (the event's data lines joined by line
/// feeds; empty for an event without data lines). Expects valid UTF-8.
std::vector<std::string> eventStreamMessages(std::string_view stream);

/// The JSON object of a reply body: the body itself, or else the first event of an event stream that
/// holds one.
std::optional<Json> parseMessageBody(std::string_view body);

/// Header values taken from a reply go back on the wire: only visible ASCII may pass.
bool isSafeHeaderValue(std::string_view value);

} // namespace ZelvoMCPBridge
