/*
 * Runs a bridge inside the test process, on its own thread, with one pipe feeding its input and
 * another collecting its output. A test writes bytes, reads reply lines under a deadline, and ends
 * the bridge by closing the input pipe. Shutdown depends on order: the input closes first, then
 * the thread is joined, and only then do the bridge and its descriptors go away.
 */
#include "BridgeHarness.h"

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace ZelvoMCPBridgeTests {

using namespace ZelvoMCPBridge;

std::optional<std::string> LineReader::readLine(std::chrono::milliseconds timeout)
{
    // One deadline covers the whole call, so a writer that trickles bytes without a line feed
    // cannot extend the wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer is searched before any read, because one read may bring several lines and the
        // surplus waits here for later calls.
        if (auto lineFeed = buffer_.find('\n'); lineFeed != std::string::npos) {
            std::string line = buffer_.substr(0, lineFeed);
            buffer_.erase(0, lineFeed + 1);
            return line;
        }
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0)
            return std::nullopt;
        pollfd descriptor { fd_, POLLIN, 0 };
        // A time-out or an interrupted poll goes back to the top, where the deadline decides
        // whether to give up.
        if (::poll(&descriptor, 1, static_cast<int>(remaining.count())) <= 0)
            continue;
        char buffer[65536];
        ssize_t count = ::read(fd_, buffer, sizeof buffer);
        // An unfinished last line stays in buffer_, where readToEnd can still return it.
        if (count <= 0)
            return std::nullopt;
        buffer_.append(buffer, static_cast<size_t>(count));
    }
}

std::string LineReader::readToEnd(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd descriptor { fd_, POLLIN, 0 };
        if (remaining.count() <= 0 || ::poll(&descriptor, 1, static_cast<int>(remaining.count())) <= 0)
            break;
        char buffer[65536];
        ssize_t count = ::read(fd_, buffer, sizeof buffer);
        if (count <= 0)
            break;
        buffer_.append(buffer, static_cast<size_t>(count));
    }
    // Starts with whatever readLine left over, and leaves the buffer empty.
    return std::exchange(buffer_, std::string());
}

BridgeOptions BridgeHarness::shortTimeouts()
{
    BridgeOptions options;
    // Bounds every exchange so that a faulty test cannot hang; none of them waits this long.
    options.postTimeout = std::chrono::seconds(15);
    return options;
}

BridgeHarness::BridgeHarness(const std::string& endpoint, BridgeOptions options)
    : reader_(-1)
{
    if (::pipe2(input_, O_CLOEXEC) != 0 || ::pipe2(output_, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    reader_ = LineReader(output_[0]);
    auto url = EndpointURL::parse(endpoint);
    if (!url)
        throw std::runtime_error("bad endpoint " + endpoint);
    options.inputFd = input_[0];
    options.outputFd = output_[1];
    bridge_.emplace(*url, options);
    thread_ = std::thread([this] { bridge_->run(); });
}

BridgeHarness::~BridgeHarness()
{
    // The join relies on run returning once its input has ended, so the write end has to close
    // first.
    closeInput();
    if (thread_.joinable())
        thread_.join();
    bridge_.reset();
    ::close(input_[0]);
    ::close(output_[0]);
    ::close(output_[1]);
}

void BridgeHarness::send(const std::string& bytes)
{
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped.
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t count = ::write(input_[1], bytes.data() + sent, bytes.size() - sent);
        if (count <= 0)
            throw std::runtime_error("write to the bridge failed");
        sent += static_cast<size_t>(count);
    }
}

void BridgeHarness::closeInput()
{
    if (input_[1] >= 0) {
        ::close(input_[1]);
        // The -1 lets finish and the destructor both call this without closing a reused descriptor
        // number.
        input_[1] = -1;
    }
}

std::string BridgeHarness::finish()
{
    // The bridge may write until its thread ends, so the output's write end closes only after the
    // join; that close is what gives readToEnd an end of file.
    closeInput();
    if (thread_.joinable())
        thread_.join();
    ::close(output_[1]);
    output_[1] = -1;
    return reader_.readToEnd();
}

} // namespace ZelvoMCPBridgeTests
