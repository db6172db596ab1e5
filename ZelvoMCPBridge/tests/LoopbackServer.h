#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZelvoMCPBridgeTests {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::string head;                           ///< Everything before the blank line, as sent.
    std::map<std::string, std::string> headers; ///< Lower-case names.
    std::string body;

    bool has(const std::string& header) const { return headers.count(header) != 0; }
    std::string header(const std::string& name) const
    {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

struct ScriptedReply {
    std::string bytes;     ///< Written as they stand: status line, headers, body.
    bool keepOpen = false; ///< Leave the connection open after the reply (until the server stops).
};

/// A scripted HTTP endpoint on a loopback port: records each request (read by its Content-Length) and
/// answers it with the bytes its handler returns, then closes the connection.
class LoopbackServer {
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    explicit LoopbackServer(Handler handler, const std::string& address = "127.0.0.1", int port = 0);
    ~LoopbackServer();

    /// False when the address or port could not be bound (for example a fixed port already in use).
    bool isListening() const { return m_listener >= 0; }
    int port() const { return m_port; }
    std::string url(const std::string& path = "/mcp") const;

    /// Waits until at least `count` requests arrived; returns all seen so far.
    std::vector<RecordedRequest> waitForRequests(size_t count,
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<RecordedRequest> requests();

    /// A reply of the given status with an optional body and extra header lines ("Name: value\r\n").
    static ScriptedReply reply(int status, const std::string& body = "", const std::string& extraHeaders = "",
                               const std::string& contentType = "application/json");

private:
    void serve();
    void handle(int connection);

    Handler m_handler;
    std::string m_address;
    int m_listener = -1;
    int m_wake = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<RecordedRequest> m_requests;
    std::vector<int> m_heldConnections;
};

} // namespace ZelvoMCPBridgeTests
