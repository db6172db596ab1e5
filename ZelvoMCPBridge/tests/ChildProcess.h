#pragma once

#include "BridgeHarness.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ZelvoMCPBridgeTests {

/// A child process with pipes on its standard input, output and error. Killed when destroyed if it
/// is still running, so no test leaves one behind.
class ChildProcess {
public:
    enum class Errors { piped, discarded };

    /// `environment` entries replace or add variables; a value of nullopt removes one. Discarded errors
    /// go to /dev/null, for a chatty child whose standard error nobody reads.
    ChildProcess(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::optional<std::string>>& environment = {},
                 Errors errors = Errors::piped);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void send(const std::string& bytes);
    void closeInput();
    void closeOutput();
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return m_output.readLine(timeout);
    }
    std::string readOutputToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return m_output.readToEnd(timeout);
    }
    std::string readErrorToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return m_error.readToEnd(timeout);
    }

    /// The raw wait status once the process ended, or nothing when it is still running at the time-out.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    int pid() const { return m_pid; }

private:
    int m_pid = -1;
    int m_pidfd = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    LineReader m_output { -1 };
    LineReader m_error { -1 };
    std::optional<int> m_status;
};

/// The bridge program built next to the tests.
std::string bridgeProgramPath();

} // namespace ZelvoMCPBridgeTests
