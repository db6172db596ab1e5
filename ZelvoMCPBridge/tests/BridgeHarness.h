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
    explicit LineReader(int fd) : fd_(fd) { }
    /// The next line without its line feed; nothing when the time-out passes or the writer closed.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// Everything left until the writer closes (or the time-out passes).
    std::string readToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    int fd_;
    std::string buffer_;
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
        return reader_.readLine(timeout);
    }
    /// Closes the input and waits for the bridge to finish; returns whatever else it wrote.
    std::string finish();

private:
    int input_[2];
    int output_[2];
    LineReader reader_;
    std::optional<ZelvoMCPBridge::MCPBridge> bridge_;
    std::thread thread_;
};

} // namespace ZelvoMCPBridgeTests
