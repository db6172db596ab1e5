#include "BridgeHarness.h"

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace ZelvoMCPBridgeTests {

using namespace ZelvoMCPBridge;

std::optional<std::string> LineReader::readLine(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto lineFeed = m_buffer.find('\n'); lineFeed != std::string::npos) {
            std::string line = m_buffer.substr(0, lineFeed);
            m_buffer.erase(0, lineFeed + 1);
            return line;
        }
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0)
            return std::nullopt;
        pollfd descriptor { m_fd, POLLIN, 0 };
        if (::poll(&descriptor, 1, static_cast<int>(remaining.count())) <= 0)
            continue;
        char buffer[65536];
        ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count <= 0)
            return std::nullopt;
        m_buffer.append(buffer, static_cast<size_t>(count));
    }
}

std::string LineReader::readToEnd(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd descriptor { m_fd, POLLIN, 0 };
        if (remaining.count() <= 0 || ::poll(&descriptor, 1, static_cast<int>(remaining.count())) <= 0)
            break;
        char buffer[65536];
        ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        m_buffer.append(buffer, static_cast<size_t>(count));
    }
    return std::exchange(m_buffer, std::string());
}

BridgeOptions BridgeHarness::shortTimeouts()
{
    BridgeOptions options;
    // Bounds every exchange so that a faulty test cannot hang; none of them waits this long.
    options.postTimeout = std::chrono::seconds(15);
    return options;
}

BridgeHarness::BridgeHarness(const std::string& endpoint, BridgeOptions options)
    : m_reader(-1)
{
    if (::pipe2(m_input, O_CLOEXEC) != 0 || ::pipe2(m_output, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    m_reader = LineReader(m_output[0]);
    auto url = EndpointURL::parse(endpoint);
    if (!url)
        throw std::runtime_error("bad endpoint " + endpoint);
    options.inputFd = m_input[0];
    options.outputFd = m_output[1];
    m_bridge.emplace(*url, options);
    m_thread = std::thread([this] { m_bridge->run(); });
}

BridgeHarness::~BridgeHarness()
{
    closeInput();
    if (m_thread.joinable())
        m_thread.join();
    m_bridge.reset();
    ::close(m_input[0]);
    ::close(m_output[0]);
    ::close(m_output[1]);
}

void BridgeHarness::send(const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t count = ::write(m_input[1], bytes.data() + sent, bytes.size() - sent);
        if (count <= 0)
            throw std::runtime_error("write to the bridge failed");
        sent += static_cast<size_t>(count);
    }
}

void BridgeHarness::closeInput()
{
    if (m_input[1] >= 0) {
        ::close(m_input[1]);
        m_input[1] = -1;
    }
}

std::string BridgeHarness::finish()
{
    closeInput();
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_output[1]);
    m_output[1] = -1;
    return m_reader.readToEnd();
}

} // namespace ZelvoMCPBridgeTests
