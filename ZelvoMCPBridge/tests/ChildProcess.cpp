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
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");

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
    int status = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    m_stdin = in[1];
    m_stdout = out[0];
    m_stderr = err[0];
    m_output = LineReader(m_stdout);
    m_error = LineReader(m_stderr);
    if (status != 0)
        throw std::runtime_error("cannot start " + arguments.front());
    m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

ChildProcess::~ChildProcess()
{
    if (!m_status) {
        ::kill(m_pid, SIGKILL);
        int status;
        ::waitpid(m_pid, &status, 0);
    }
    for (int fd : { m_pidfd, m_stdin, m_stdout, m_stderr })
        if (fd >= 0)
            ::close(fd);
}

void ChildProcess::send(const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t count = ::write(m_stdin, bytes.data() + sent, bytes.size() - sent);
        if (count <= 0)
            throw std::runtime_error("write to the child failed");
        sent += static_cast<size_t>(count);
    }
}

void ChildProcess::closeInput()
{
    if (m_stdin >= 0)
        ::close(m_stdin);
    m_stdin = -1;
}

void ChildProcess::closeOutput()
{
    if (m_stdout >= 0)
        ::close(m_stdout);
    m_stdout = -1;
    m_output = LineReader(-1);
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (m_status)
        return m_status;
    pollfd descriptor { m_pidfd, POLLIN, 0 };
    if (::poll(&descriptor, 1, static_cast<int>(timeout.count())) <= 0)
        return std::nullopt;
    int status = 0;
    if (::waitpid(m_pid, &status, 0) != m_pid)
        return std::nullopt;
    m_status = status;
    return m_status;
}

std::string bridgeProgramPath() { return std::string(ZELVO_BINARY_DIR) + "/bin/ZelvoMCPBridge"; }

} // namespace ZelvoMCPBridgeTests
