/*
 * Starts a program with posix_spawn, its standard streams tied to pipes, and lets a test talk to
 * it, read its output and wait for its exit with a time-out. The parent keeps one end of each pipe
 * and a pidfd that signals the exit. Once the exit has been collected, status_ holds the result,
 * and both later waits and the destructor consult it before touching the pid again.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ZelvoMCPBridgeTests {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::optional<std::string>>& environment, Errors errors)
{
    int in[2], out[2], err[2];
    // Close-on-exec keeps these descriptors out of spawned programs; the copies made by dup2 onto
    // 0, 1 and 2 lose the flag and so survive the exec.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");

    // A map makes the overrides simple: a name occurs once, whether it is inherited, replaced or
    // added.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        auto equals = text.find('=');
        variables[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : variables)
        environmentTexts.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    // The pointers refer to the strings' own storage, so environmentTexts and argumentCopies must
    // stay unchanged until the spawn call returns.
    for (auto& text : environmentTexts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> argumentCopies = arguments;
    for (auto& text : argumentCopies)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (errors == Errors::discarded)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    int status = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The parent has closed its copies of the child's ends. Had it kept the write ends, reading to
    // the end would never see the child close its output.
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
    output_ = LineReader(stdout_);
    error_ = LineReader(stderr_);
    if (status != 0)
        throw std::runtime_error("cannot start " + arguments.front());
    // A pidfd becomes readable when the process ends, which lets waitForExit use poll with a
    // time-out; waitpid itself takes none.
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess()
{
    // A collected pid may already belong to another process, so the kill is only for a child whose
    // status was never taken.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    for (int fd : { pidfd_, stdin_, stdout_, stderr_ })
        if (fd >= 0)
            ::close(fd);
}

void ChildProcess::send(const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t count = ::write(stdin_, bytes.data() + sent, bytes.size() - sent);
        if (count <= 0)
            throw std::runtime_error("write to the child failed");
        sent += static_cast<size_t>(count);
    }
}

void ChildProcess::closeInput()
{
    if (stdin_ >= 0)
        ::close(stdin_);
    stdin_ = -1;
}

void ChildProcess::closeOutput()
{
    if (stdout_ >= 0)
        ::close(stdout_);
    stdout_ = -1;
    // The old descriptor number may be reused, so the reader must forget it; output it had
    // buffered is dropped as well.
    output_ = LineReader(-1);
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    // A process can be collected only once, so repeated calls return the stored status.
    if (status_)
        return status_;
    pollfd descriptor { pidfd_, POLLIN, 0 };
    if (::poll(&descriptor, 1, static_cast<int>(timeout.count())) <= 0)
        return std::nullopt;
    // The poll has already reported the exit, so this call collects the status without a long
    // wait.
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_)
        return std::nullopt;
    status_ = status;
    return status_;
}

std::string bridgeProgramPath() { return std::string(ZELVO_BINARY_DIR) + "/bin/ZelvoMCPBridge"; }

} // namespace ZelvoMCPBridgeTests
