/*
 * Moves JSON-RPC messages line by line from the input descriptor to the endpoint by HTTP POST and
 * writes the replies as lines to the output. run() reads and splits the input, handleLine()
 * decides whether a line is forwarded, forward() posts it and renews a forgotten session, and
 * handleResult() passes the reply body on for writing. All this happens on the thread that calls
 * run(); a second thread, started once a session id has arrived, only sends pings. The session
 * fields they share are guarded by lock_, which is not held during an HTTP exchange.
 */
#include "MCPBridge.h"

#include "InputLineSplitter.h"
#include "JSONDepth.h"
#include "Text.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace ZelvoMCPBridge {

namespace {

constexpr std::string_view initializedNotification = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
constexpr std::string_view keepalivePing = R"({"jsonrpc":"2.0","id":"zelvo-mcp-keepalive","method":"ping"})";
constexpr size_t inputPiece = 64 * 1024;

bool isRequest(const Json& message)
{
    auto method = message.find("method");
    return method != message.end() && method->is_string();
}

// Waits for a non-blocking descriptor that a parent handed over; blocking ones never get here.
void waitUntilReady(int fd, short events)
{
    // Waits without a time-out and ignores the outcome: the read or write that follows reports a
    // hang-up or an error itself.
    pollfd descriptor { fd, events, 0 };
    while (::poll(&descriptor, 1, -1) < 0 && errno == EINTR) { }
}

} // namespace

MCPBridge::MCPBridge(EndpointURL endpoint, BridgeOptions options)
    : endpoint_(std::move(endpoint))
    , options_(options)
{
}

// Destroying a std::thread that is still joinable ends the process. After run() the thread is
// already joined and this finds nothing to join.
MCPBridge::~MCPBridge() { stopKeepalive(); }

void MCPBridge::run()
{
    InputLineSplitter splitter(options_.maxLineLength);
    std::string piece(inputPiece, '\0');
    while (!outputClosed_) {
        ssize_t count = ::read(options_.inputFd, piece.data(), piece.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitUntilReady(options_.inputFd, POLLIN);
            continue;
        }
        if (count <= 0)
            break; // end of input; a failing read ends it too, so the session is still closed
        splitter.append(std::string_view(piece.data(), static_cast<size_t>(count)));
        while (!outputClosed_) {
            auto item = splitter.next();
            if (!item)
                break;
            if (auto* overlong = std::get_if<InputLineSplitter::OverlongLine>(&*item)) {
                answerDroppedLine(overlong->idText,
                                  "longer than " + std::to_string(options_.maxLineLength) + " bytes");
                continue;
            }
            const std::string& line = std::get<std::string>(*item);
            if (!isValidUTF8(line))
                continue;
            std::string_view trimmed = trimWhitespaceAndNewlines(line);
            if (!trimmed.empty())
                handleLine(trimmed);
        }
    }
    // A last line without a line feed is never sent: the client did not finish it.
    shutdown();
}

void MCPBridge::handleLine(std::string_view message)
{
    if (isNestedDeeperThan(message, maximumJSONDepth)) {
        // The scanner counts levels instead of recursing, so it can look for the id in text that
        // must not be parsed.
        TopLevelIdScanner scanner;
        scanner.feed(message);
        answerDroppedLine(scanner.idText(),
                          "nested deeper than " + std::to_string(maximumJSONDepth) + " levels");
        return;
    }
    Json request;
    try {
        request = Json::parse(message);
    } catch (const Json::exception&) {
        return; // not JSON: there is no id to answer
    }
    if (!request.is_object())
        return; // batches are not part of the protocol version the endpoint speaks

    // Kept exactly as it is forwarded, so that reinitialize() can replay it; a later initialize
    // replaces it.
    if (auto method = request.find("method"); method != request.end() && *method == "initialize") {
        std::lock_guard guard(lock_);
        initializeBody_ = std::string(message);
    }

    // write() clears this when it puts out a reply with the same id. If it is still set after
    // forward(), the client has received no answer, and the error below is written with the reason
    // left by handleResult().
    unansweredId_ = isRequest(request) ? requestId(request) : std::nullopt;
    noReplyReason_.clear();
    forward(message, request, false);
    // The client waits for an answer to every request with an id: never leave it waiting.
    if (unansweredId_ && !outputClosed_)
        writeError(*unansweredId_, noReplyReason_);
    unansweredId_.reset();
}

void MCPBridge::answerDroppedLine(const std::optional<std::string>& idText, const std::string& why)
{
    if (!idText)
        return;
    std::optional<Json> id;
    try {
        // The raw text may be malformed, which makes the parse throw, or may be null or true,
        // which requestId() turns down; neither gets an answer.
        id = requestId(Json { { "id", Json::parse(*idText) } });
    } catch (const Json::exception&) {
        return;
    }
    if (id)
        writeError(*id, "Message dropped by ZelvoMCPBridge: " + why);
}

void MCPBridge::forward(std::string_view message, const Json& request, bool isRetry)
{
    HTTPResult result;
    try {
        result = post(message, true);
    } catch (const HTTPFailure& failure) {
        transportFailureReply(request, failure);
        return;
    }
    // isRetry allows one renewal per message: a second 404 goes to handleResult() like any other
    // status, so the recursion is at most one level deep.
    if (result.status == 404 && !isRetry) {
        bool canReplay;
        {
            std::lock_guard guard(lock_);
            canReplay = sessionId_ && initializeBody_;
        }
        // The endpoint forgot the session (for example after the host application restarted).
        if (canReplay && reinitialize()) {
            forward(message, request, true);
            return;
        }
    }
    handleResult(result, request);
}

HTTPResult MCPBridge::post(std::string_view body, bool withSession, const CancellationSignal* cancel)
{
    HTTPHeaders headers {
        { "Content-Type", "application/json" },
        { "Accept", "application/json, text/event-stream" },
    };
    {
        // The lock covers only the copying of the headers. The exchange can block for the whole
        // postTimeout, and a slow ping holding the lock would stall the main thread.
        std::lock_guard guard(lock_);
        if (withSession && sessionId_)
            headers["Mcp-Session-Id"] = *sessionId_;
        if (protocolVersion_)
            headers["Mcp-Protocol-Version"] = *protocolVersion_;
    }
    HTTPResponse response = sendHTTPRequest(endpoint_, "POST", std::move(headers), body, options_.postTimeout, cancel);

    HTTPResult result;
    result.status = response.status;
    // A value that is turned down leaves sessionId empty, and handleResult() then keeps the
    // session id held so far.
    if (auto session = response.headers.find("mcp-session-id");
        session != response.headers.end() && isSafeHeaderValue(session->second))
        result.sessionId = session->second;
    if (auto type = response.headers.find("content-type"); type != response.headers.end())
        result.contentType = type->second;
    result.body = std::move(response.body);
    return result;
}

// Opens a new session by replaying the stored initialize. The old id is dropped first, so a failed
// attempt leaves no session behind. The new id and version are stored before the initialized
// notification is posted, because post() takes both from the fields. The reply is read only for
// these two values and is not written to the client.
bool MCPBridge::reinitialize()
{
    std::optional<std::string> initializeBody;
    {
        std::lock_guard guard(lock_);
        initializeBody = initializeBody_;
        sessionId_.reset();
    }
    if (!initializeBody)
        return false;
    HTTPResult reply;
    try {
        reply = post(*initializeBody, false);
    } catch (const HTTPFailure&) {
        // forward() then passes on the original 404.
        return false;
    }
    if (reply.sessionId) {
        std::lock_guard guard(lock_);
        sessionId_ = reply.sessionId;
    }
    captureProtocolVersion(reply.body);
    try {
        post(initializedNotification, true);
    } catch (const HTTPFailure&) {
        // The retried message shows whether the new session works.
    }
    std::lock_guard guard(lock_);
    return sessionId_.has_value();
}

void MCPBridge::handleResult(const HTTPResult& result, const Json& request)
{
    if (result.sessionId) {
        {
            std::lock_guard guard(lock_);
            sessionId_ = result.sessionId;
        }
        // Called after the guard is gone, since startKeepalive() locks the same non-recursive
        // mutex.
        startKeepalive();
    }
    // Set before the early return and the delivery, so that handleLine() has a reason when a
    // request gets a 202 or a body that yields no message.
    noReplyReason_ = "Tavrin Zelvo returned HTTP " + std::to_string(result.status) + " without a reply";
    if (result.status == 202)
        return;
    std::optional<Json> id = requestId(request);
    // A search rather than a comparison, as parameters such as a charset may follow the type. A
    // body takes precedence over the status: a 500 with a JSON object is delivered as it is, and
    // the error is made up only for an empty body.
    if (result.contentType.find("text/event-stream") != std::string::npos)
        deliverEventStream(result.body, id);
    else if (!result.body.empty())
        deliver(result.body, id);
    else if (result.status >= 400 && id)
        writeError(*id, "Tavrin Zelvo returned HTTP " + std::to_string(result.status));
}

void MCPBridge::transportFailureReply(const Json& request, const HTTPFailure& failure)
{
    std::optional<Json> id = requestId(request);
    if (!id)
        return;
    // Passes through write(), which clears unansweredId_, so handleLine() does not add a second
    // error.
    writeError(*id, "Cannot reach Tavrin Zelvo at " + endpoint_.text + ". Is the Zelvo app running? ("
                        + failure.detail() + ")");
}

void MCPBridge::startKeepalive()
{
    std::lock_guard guard(lock_);
    // Reached on each reply that carries a session id; the first test keeps it to one thread, the
    // second prevents a start after stopKeepalive().
    if (keepaliveThread_.joinable() || keepaliveStopping_)
        return;
    keepaliveThread_ = std::thread([this] { keepaliveLoop(); });
}

void MCPBridge::keepaliveLoop()
{
    using Clock = std::chrono::steady_clock;
    auto interval = std::chrono::duration_cast<Clock::duration>(options_.keepaliveInterval);
    auto nextFire = Clock::now() + interval;
    for (;;) {
        std::optional<std::string> sessionId;
        {
            std::unique_lock guard(lock_);
            // The predicate is tested before waiting too, so a stop signalled while a ping was
            // running is not missed. True means stop, false means the interval is over.
            if (keepaliveWake_.wait_until(guard, nextFire, [this] { return keepaliveStopping_; }))
                return;
            sessionId = sessionId_;
        }
        // Without a session, as after a failed renewal, the turn is skipped and the thread stays
        // for the next one.
        if (sessionId) {
            try {
                // The reply is of no use; a failure or a 404 here starts nothing.
                post(keepalivePing, true, &keepaliveCancel_);
            } catch (const HTTPFailure&) {
            }
        }
        // Counts from the planned time, so short pings cause no drift. With an interval of 300 s,
        // a ping sent at 300 that ends at 720 has missed 600; the next goes out at 720 and the one
        // after is due at 1020.
        nextFire += interval;
        if (auto now = Clock::now(); nextFire < now)
            nextFire = now; // a ping that outlasted the interval is followed by one more, not a burst
    }
}

void MCPBridge::stopKeepalive()
{
    {
        // Setting the flag under the lock keeps the loop from missing it between its test and its
        // wait. The lock must be free again before join(), because the loop needs it to wake up.
        std::lock_guard guard(lock_);
        keepaliveStopping_ = true;
    }
    keepaliveWake_.notify_all();
    keepaliveCancel_.cancel(); // ends a ping in flight so that shutdown never waits on it
    if (keepaliveThread_.joinable())
        keepaliveThread_.join();
}

void MCPBridge::shutdown()
{
    // Comes first so that no ping uses the session once it is being deleted.
    stopKeepalive();
    std::optional<std::string> sessionId;
    {
        std::lock_guard guard(lock_);
        sessionId = sessionId_;
    }
    if (!sessionId)
        return;
    try {
        // Bypasses post() to use the much shorter deleteTimeout, so an endpoint that hangs does
        // not hold up the exit.
        sendHTTPRequest(endpoint_, "DELETE", { { "Mcp-Session-Id", *sessionId } }, "", options_.deleteTimeout);
    } catch (const HTTPFailure&) {
        // The endpoint expires sessions of its own accord; the bridge exits either way.
    }
}

void MCPBridge::write(const Json& object)
{
    std::string line;
    try {
        // dump() without indentation escapes line feeds inside strings, so one message stays one
        // line. It throws on text that is not valid UTF-8.
        line = object.dump();
    } catch (const Json::exception&) {
        return;
    }
    line += '\n';
    std::string_view unwritten = line;
    while (!unwritten.empty()) {
        ssize_t written = ::write(options_.outputFd, unwritten.data(), unwritten.size());
        if (written >= 0) {
            // A write may take only part of the line; the loop goes on with the rest.
            unwritten.remove_prefix(static_cast<size_t>(written));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitUntilReady(options_.outputFd, POLLOUT);
        } else if (errno != EINTR) {
            // The client closed its end (EPIPE) or the output is unusable: nobody reads the replies any more.
            outputClosed_ = true;
            return;
        }
    }
    // A request of the endpoint to the client carries an id of the endpoint's own: it answers nothing.
    if (unansweredId_ && !(isRequest(object) && !object.contains("error"))) {
        // Compared as JSON values, so the text "1" does not answer the number 1.
        auto id = object.find("id");
        if (id != object.end() && *id == *unansweredId_)
            unansweredId_.reset();
    }
}

void MCPBridge::writeError(const Json& id, const std::string& message)
{
    write(Json { { "jsonrpc", "2.0" }, { "id", id }, { "error", { { "code", -32001 }, { "message", message } } } });
}

} // namespace ZelvoMCPBridge
