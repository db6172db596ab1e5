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
        return output_.readLine(timeout);
    }
    std::string readOutputToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return output_.readToEnd(timeout);
    }
    std::string readErrorToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return error_.readToEnd(timeout);
    }

    /// The raw wait status once the process ended, or nothing when it is still running at the time-out.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    int pidfd_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int stderr_ = -1;
    LineReader output_ { -1 };
    LineReader error_ { -1 };
    std::optional<int> status_;
};

/// The bridge program built next to the tests.
std::string bridgeProgramPath();

} // namespace ZelvoMCPBridgeTests
