#pragma once

#include "MCPBridge.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace ZelvoMCPBridgeTests {

/// Reads newline-terminated lines from a descriptor with a time-out on each wait.
class LineReader {
public:
    explicit LineReader(int fd) : m_fd(fd) { }
    /// The next line without its line feed; nothing when the time-out passes or the writer closed.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// Everything left until the writer closes (or the time-out passes).
    std::string readToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    int m_fd;
    std::string m_buffer;
};

/// Runs an MCPBridge on its own thread with pipes in place of standard input and output.
class BridgeHarness {
public:
    explicit BridgeHarness(const std::string& endpoint, ZelvoMCPBridge::BridgeOptions options = shortTimeouts());
    ~BridgeHarness();

    static ZelvoMCPBridge::BridgeOptions shortTimeouts();

    void send(const std::string& bytes);
    void closeInput();
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return m_reader.readLine(timeout);
    }
    /// Closes the input and waits for the bridge to finish; returns whatever else it wrote.
    std::string finish();

private:
    int m_input[2];
    int m_output[2];
    LineReader m_reader;
    std::optional<ZelvoMCPBridge::MCPBridge> m_bridge;
    std::thread m_thread;
};

} // namespace ZelvoMCPBridgeTests
