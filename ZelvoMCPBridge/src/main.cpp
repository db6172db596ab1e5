/*
 * Starts the bridge from environment settings: it takes the endpoint URL from ZELVO_MCP_URL or the
 * built-in loopback address, applies an optional keepalive period, and runs the bridge on the main
 * thread until run returns. An unusable URL or a standard exception is reported on standard error
 * with exit status 1.
 */
#include "MCPBridge.h"

#include <charconv>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <iostream>

using namespace ZelvoMCPBridge;

namespace {

constexpr const char* defaultEndpoint = "http://127.0.0.1:9712/mcp";

// Test hook: ZELVO_MCP_KEEPALIVE_INTERVAL=<seconds> shortens the keepalive period; unset in real use.
std::optional<double> keepaliveIntervalOverride()
{
    const char* text = std::getenv("ZELVO_MCP_KEEPALIVE_INTERVAL");
    if (!text || !*text)
        return std::nullopt;
    double seconds = 0;
    std::string_view view(text);
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), seconds);
    // The whole text has to be a number: for "2.5s" parsing stops at the s, so the setting is
    // ignored. The finite test is needed because from_chars also accepts "inf" and "nan".
    if (error != std::errc() || end != view.data() + view.size() || !std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    return seconds;
}

} // namespace

int main()
{
    // A client that goes away must not kill the bridge mid-write: EPIPE ends it in order instead.
    std::signal(SIGPIPE, SIG_IGN);

    const char* configured = std::getenv("ZELVO_MCP_URL");
    std::string text = configured ? configured : defaultEndpoint;
    auto endpoint = EndpointURL::parse(text);
    if (!endpoint) {
        std::cerr << "ZelvoMCPBridge: invalid ZELVO_MCP_URL " << text << '\n';
        return 1;
    }

    BridgeOptions options;
    if (auto seconds = keepaliveIntervalOverride())
        options.keepaliveInterval = std::chrono::duration<double>(*seconds);
    try {
        MCPBridge bridge(std::move(*endpoint), options);
        bridge.run();
    } catch (const std::exception& error) {
        std::cerr << "ZelvoMCPBridge: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
