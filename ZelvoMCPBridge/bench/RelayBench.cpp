// Side by side in one run: the SDK's Streamable HTTP server asked directly, through ZelvoMCPBridge and
// through mcp-remote (npm). Each relay is a child process spoken to over pipes, as an assistant does.
// Counters: p50/p99 round trip of a tools/call in microseconds and the relay's peak resident memory.
#include "ChildProcess.h"
#include "HTTPClient.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace ZelvoMCPBridge;
using namespace ZelvoMCPBridgeTests;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int iterations = 2000;
const std::filesystem::path sourceDirectory = ZELVO_SOURCE_DIR;

const std::string initializeLine
    = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})";
const std::string initializedLine = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";

std::string callLine(int id)
{
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id)
        + R"(,"method":"tools/call","params":{"name":"echo","arguments":{"text":"hello from the benchmark"}}})";
}

/// The SDK endpoint, one process for the whole run.
class SDKEndpoint {
public:
    static SDKEndpoint* shared()
    {
        static std::unique_ptr<SDKEndpoint> endpoint = start();
        return endpoint.get();
    }
    const std::string& url() const { return m_url; }

private:
    static std::unique_ptr<SDKEndpoint> start()
    {
        if (!std::filesystem::exists(sourceDirectory / "node_modules/@modelcontextprotocol/sdk/package.json"))
            return nullptr;
        auto endpoint = std::make_unique<SDKEndpoint>();
        endpoint->m_process = std::make_unique<ChildProcess>(
            std::vector<std::string> { "node", (sourceDirectory / "ZelvoMCPBridge/tests/node/sdk-endpoint-server.mjs").string() },
            std::map<std::string, std::optional<std::string>> {}, ChildProcess::Errors::discarded);
        auto url = endpoint->m_process->readLine(30s);
        if (!url)
            return nullptr;
        endpoint->m_url = *url;
        return endpoint;
    }

    std::unique_ptr<ChildProcess> m_process;
    std::string m_url;
};

double peakResidentMiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // kB
    return 0;
}

void report(benchmark::State& state, std::vector<double> microseconds, double peakMiB)
{
    if (microseconds.empty())
        return;
    std::sort(microseconds.begin(), microseconds.end());
    auto at = [&](double fraction) { return microseconds[static_cast<size_t>(fraction * (microseconds.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    if (peakMiB > 0)
        state.counters["peak_MiB"] = peakMiB;
}

void relayRoundTrips(benchmark::State& state, const std::vector<std::string>& command,
                     const std::map<std::string, std::optional<std::string>>& environment)
{
    ChildProcess relay(command, environment, ChildProcess::Errors::discarded);
    relay.send(initializeLine + "\n");
    if (!relay.readLine(30s)) {
        state.SkipWithError("the relay did not answer initialize");
        return;
    }
    relay.send(initializedLine + "\n");
    int id = 1;
    for (int warmUp = 0; warmUp < 50; ++warmUp) {
        relay.send(callLine(id++) + "\n");
        relay.readLine(30s);
    }
    std::vector<double> latencies;
    latencies.reserve(iterations);
    for (auto _ : state) {
        auto start = Clock::now();
        relay.send(callLine(id++) + "\n");
        auto reply = relay.readLine(30s);
        std::chrono::duration<double> elapsed = Clock::now() - start;
        if (!reply || reply->find("\"result\"") == std::string::npos) {
            state.SkipWithError("no reply to a tools/call");
            return;
        }
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
    }
    double peak = peakResidentMiB(relay.pid());
    relay.closeInput();
    relay.waitForExit(10s);
    report(state, std::move(latencies), peak);
}

void BM_DirectToSDKServer(benchmark::State& state)
{
    auto* endpoint = SDKEndpoint::shared();
    if (!endpoint) {
        state.SkipWithError("node or node_modules missing: run scripts/setup");
        return;
    }
    auto url = *EndpointURL::parse(endpoint->url());
    HTTPHeaders headers { { "Content-Type", "application/json" }, { "Accept", "application/json, text/event-stream" } };
    HTTPResponse initialized = sendHTTPRequest(url, "POST", headers, initializeLine, 30s);
    headers["Mcp-Session-Id"] = initialized.headers["mcp-session-id"];
    headers["Mcp-Protocol-Version"] = "2025-06-18";
    sendHTTPRequest(url, "POST", headers, initializedLine, 30s);
    int id = 1;
    for (int warmUp = 0; warmUp < 50; ++warmUp)
        sendHTTPRequest(url, "POST", headers, callLine(id++), 30s);
    std::vector<double> latencies;
    latencies.reserve(iterations);
    for (auto _ : state) {
        auto start = Clock::now();
        HTTPResponse response = sendHTTPRequest(url, "POST", headers, callLine(id++), 30s);
        std::chrono::duration<double> elapsed = Clock::now() - start;
        if (response.body.find("\"result\"") == std::string::npos) {
            state.SkipWithError("no result");
            return;
        }
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
    }
    sendHTTPRequest(url, "DELETE", { { "Mcp-Session-Id", headers["Mcp-Session-Id"] } }, "", 5s);
    report(state, std::move(latencies), 0);
}

void BM_ThroughZelvoMCPBridge(benchmark::State& state)
{
    auto* endpoint = SDKEndpoint::shared();
    if (!endpoint) {
        state.SkipWithError("node or node_modules missing: run scripts/setup");
        return;
    }
    relayRoundTrips(state, { bridgeProgramPath() }, { { "ZELVO_MCP_URL", endpoint->url() } });
}

void BM_ThroughMCPRemote(benchmark::State& state)
{
    auto* endpoint = SDKEndpoint::shared();
    if (!endpoint) {
        state.SkipWithError("node or node_modules missing: run scripts/setup");
        return;
    }
    // Its OAuth store goes to a fresh folder; the endpoint asks for no authorisation.
    auto configDirectory = std::filesystem::temp_directory_path() / ("zelvo-bench-mcp-remote-" + std::to_string(::getpid()));
    std::filesystem::create_directories(configDirectory);
    relayRoundTrips(state,
                    { "node", (sourceDirectory / "node_modules/mcp-remote/dist/proxy.js").string(), endpoint->url(),
                      "--transport", "http-only" },
                    { { "MCP_REMOTE_CONFIG_DIR", configDirectory.string() } });
    std::filesystem::remove_all(configDirectory);
}

} // namespace

BENCHMARK(BM_DirectToSDKServer)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThroughZelvoMCPBridge)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThroughMCPRemote)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
