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
#include <sstream>
#include <unistd.h>

using namespace ZelvoMCPBridge;
using namespace ZelvoMCPBridgeTests;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Shared by the reserve calls and the registrations at the end, so both must keep using it. With
// 2000 samples the p99 is the sorted sample at index 1979, which leaves 20 slower ones above it.
constexpr int iterations = 2000;
const std::filesystem::path sourceDirectory = ZELVO_SOURCE_DIR;

// Takes id 0, which keeps it apart from the tool calls, whose ids start at 1 in each benchmark.
const std::string initializeLine
    = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})";
// A notification carries no id and gets no JSON-RPC reply, so the relay code must not read a line
// after sending it.
const std::string initializedLine = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";

// Only the id varies, so the paths are compared on the same payload. There is no line end here:
// the relay callers append one because their pipe is read line by line, while the direct calls
// post the text as it stands.
std::string callLine(int id)
{
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id)
        + R"(,"method":"tools/call","params":{"name":"echo","arguments":{"text":"hello from the benchmark"}}})";
}

/// The SDK endpoint, one process for the whole run.
class SDKEndpoint {
public:
    // The first caller starts the server and later ones reuse it. A failed start is remembered as
    // well: the static then holds null, and each benchmark that asks skips itself instead of
    // trying again.
    static SDKEndpoint* shared()
    {
        static std::unique_ptr<SDKEndpoint> endpoint = start();
        return endpoint.get();
    }
    const std::string& url() const { return url_; }

private:
    static std::unique_ptr<SDKEndpoint> start()
    {
        if (!std::filesystem::exists(sourceDirectory / "node_modules/@modelcontextprotocol/sdk/package.json"))
            return nullptr;
        auto endpoint = std::make_unique<SDKEndpoint>();
        endpoint->process_ = std::make_unique<ChildProcess>(
            std::vector<std::string> { "node", (sourceDirectory / "ZelvoMCPBridge/tests/node/sdk-endpoint-server.mjs").string() },
            std::map<std::string, std::optional<std::string>> {}, ChildProcess::Errors::discarded);
        // The first line the script prints is taken whole as its URL, so the script must print
        // nothing before it. Without a line the half-built endpoint is dropped, and its process
        // object with it.
        auto url = endpoint->process_->readLine(30s);
        if (!url)
            return nullptr;
        endpoint->url_ = *url;
        return endpoint;
    }

    std::unique_ptr<ChildProcess> process_;
    std::string url_;
};

// Must be asked while the process is still running, because an exited one no longer reports the
// figure. Returns 0 when the file or the line is absent, which report() takes as "no figure". For
// "VmHWM: 51200 kB", stod skips the blanks, stops before "kB" and the result is 50.
double peakResidentMiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // kB
    return 0;
}

// User plus system CPU time the process has used so far, in microseconds.
double cpuMicroseconds(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Cutting behind the last ')' and the blank after it makes the next word field 3 of the stat
    // line, which is why the loop below counts from 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2)); // the command name may hold blanks
    std::string field;
    double ticks = 0;
    // Fields 14 and 15 are the user and system time in clock ticks. At 100 ticks per second one
    // tick is 10,000 microseconds, so over 2000 requests the figure per request moves in steps of
    // 5.
    for (int index = 3; fields >> field && index <= 15; ++index)
        if (index >= 14)
            ticks += std::stod(field);
    return ticks * 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Takes the samples by value because it sorts them; callers move theirs in.
void report(benchmark::State& state, std::vector<double> microseconds, double peakMiB)
{
    if (microseconds.empty())
        return;
    std::sort(microseconds.begin(), microseconds.end());
    // The index is rounded down without interpolation: for 2000 samples p50 is index 999 (from
    // 999.5) and p99 is index 1979 (from 1979.01). The size minus one would wrap around for an
    // empty vector, hence the return above.
    auto at = [&](double fraction) { return microseconds[static_cast<size_t>(fraction * (microseconds.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    // The direct benchmark passes 0, as it has no relay process, and then shows no memory counter.
    if (peakMiB > 0)
        state.counters["peak_MiB"] = peakMiB;
}

// Drives one relay through the handshake, a warm-up and the timed calls. Only one request is under
// way at a time, so the next line read is taken as the answer to the last line sent, without
// comparing ids.
void relayRoundTrips(benchmark::State& state, const std::vector<std::string>& command,
                     const std::map<std::string, std::optional<std::string>>& environment)
{
    ChildProcess relay(command, environment, ChildProcess::Errors::discarded);
    relay.send(initializeLine + "\n");
    // The handshake has to finish before the first tool call. Waiting here also keeps the relay's
    // start-up time out of the samples.
    if (!relay.readLine(30s)) {
        state.SkipWithError("the relay did not answer initialize");
        return;
    }
    relay.send(initializedLine + "\n");
    int id = 1;
    for (int warmUp = 0; warmUp < 50; ++warmUp) {
        relay.send(callLine(id++) + "\n");
        // The reply is ignored but must be read: left in the pipe, it would be taken for the
        // answer to the next call, and each later reply would be off by one.
        relay.readLine(30s);
    }
    std::vector<double> latencies;
    latencies.reserve(iterations);
    for (auto _ : state) {
        auto start = Clock::now();
        relay.send(callLine(id++) + "\n");
        auto reply = relay.readLine(30s);
        std::chrono::duration<double> elapsed = Clock::now() - start;
        // A JSON-RPC error carries "error" in place of "result", so it counts as a failure too.
        // The search runs after the clock has stopped.
        if (!reply || reply->find("\"result\"") == std::string::npos) {
            state.SkipWithError("no reply to a tools/call");
            return;
        }
        // Manual time is given in seconds while the samples are kept in microseconds: 0.00025 s is
        // stored as 250.
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
    }
    // Read before the input is closed, since the relay may exit after that and take its figures
    // with it.
    double peak = peakResidentMiB(relay.pid());
    relay.closeInput();
    relay.waitForExit(10s);
    report(state, std::move(latencies), peak);
}

// The baseline without a relay. sendHTTPRequest opens a new connection for each call, so these
// times include the TCP connect.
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
    // Reply header names are stored in lower case by parseHTTPResponse, so the lookup has to use
    // lower case. The session id must accompany the later requests, including the DELETE at the
    // end.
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
    // DELETE ends the session on the server, which the other benchmarks go on using.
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
    // The bridge learns its endpoint from the environment, whereas mcp-remote takes it as an
    // argument.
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
    // The relay object is local to this call, so it has been destroyed before the folder is
    // removed, also when the call gives up early.
    relayRoundTrips(state,
                    { "node", (sourceDirectory / "node_modules/mcp-remote/dist/proxy.js").string(), endpoint->url(),
                      "--transport", "http-only" },
                    { { "MCP_REMOTE_CONFIG_DIR", configDirectory.string() } });
    std::filesystem::remove_all(configDirectory);
}

// The three paths in turn within each iteration, so that load on the machine falls on all of them alike.
// Added latency = a percentile through the relay minus the same percentile direct.
void BM_InterleavedAddedLatency(benchmark::State& state)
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

    auto configDirectory = std::filesystem::temp_directory_path() / ("zelvo-bench-mcp-remote-" + std::to_string(::getpid()));
    std::filesystem::create_directories(configDirectory);
    ChildProcess bridge({ bridgeProgramPath() }, { { "ZELVO_MCP_URL", endpoint->url() } }, ChildProcess::Errors::discarded);
    ChildProcess remote({ "node", (sourceDirectory / "node_modules/mcp-remote/dist/proxy.js").string(), endpoint->url(),
                          "--transport", "http-only" },
                        { { "MCP_REMOTE_CONFIG_DIR", configDirectory.string() } }, ChildProcess::Errors::discarded);
    // Both relays must have answered initialize before the first timed call, or start-up would be
    // counted as latency.
    for (ChildProcess* relay : { &bridge, &remote }) {
        relay->send(initializeLine + "\n");
        if (!relay->readLine(30s)) {
            state.SkipWithError("a relay did not answer initialize");
            return;
        }
        relay->send(initializedLine + "\n");
    }

    // One counter serves all three paths: the warm-up uses ids 1 to 150, and the first measured
    // iteration sends 151 directly, 152 through the bridge and 153 through mcp-remote.
    int id = 1;
    // Returns microseconds, or -1 for a call without a result. A steady clock never runs
    // backwards, so a real round trip cannot be negative. Building the request line and searching
    // the reply fall inside the measured time on every path alike.
    auto timed = [&](auto&& roundTrip) {
        auto start = Clock::now();
        bool answered = roundTrip(id++);
        std::chrono::duration<double> elapsed = Clock::now() - start;
        return answered ? elapsed.count() * 1e6 : -1.0;
    };
    auto direct = [&](int callId) {
        return sendHTTPRequest(url, "POST", headers, callLine(callId), 30s).body.find("\"result\"") != std::string::npos;
    };
    // Turns a relay into a callable of the same shape as direct. It refers to the relay rather
    // than owning it, so the relay must outlive it.
    auto through = [&](ChildProcess& relay) {
        return [&](int callId) {
            relay.send(callLine(callId) + "\n");
            auto reply = relay.readLine(30s);
            return reply && reply->find("\"result\"") != std::string::npos;
        };
    };
    std::vector<double> directTimes, bridgeTimes, remoteTimes;
    for (int warmUp = 0; warmUp < 50; ++warmUp) {
        timed(direct);
        timed(through(bridge));
        timed(through(remote));
    }
    // CPU time per request does not depend on how busy the machine is, unlike the round trips.
    double bridgeCPU = cpuMicroseconds(bridge.pid());
    double remoteCPU = cpuMicroseconds(remote.pid());
    for (auto _ : state) {
        // The elements of a braced list are evaluated from left to right, so the calls run one
        // after another in this order and never overlap.
        double times[3] = { timed(direct), timed(through(bridge)), timed(through(remote)) };
        // One failed path shows up as -1 in the minimum and ends the run, which keeps the three
        // vectors equally long.
        if (*std::min_element(times, times + 3) < 0) {
            state.SkipWithError("a round trip got no result");
            return;
        }
        directTimes.push_back(times[0]);
        bridgeTimes.push_back(times[1]);
        remoteTimes.push_back(times[2]);
        state.SetIterationTime((times[0] + times[1] + times[2]) / 1e6);
    }
    // Sorts a copy, so the same vector can be passed again for the next fraction.
    auto percentile = [](std::vector<double> values, double fraction) {
        std::sort(values.begin(), values.end());
        return values[static_cast<size_t>(fraction * (values.size() - 1))];
    };
    for (double fraction : { 0.50, 0.99 }) {
        std::string suffix = fraction == 0.50 ? "p50_us" : "p99_us";
        // The subtraction is between percentiles, not a percentile of the differences per
        // iteration. With a direct p50 of 500 and a bridge p50 of 700, the added latency is 200;
        // noise can make it negative.
        double base = percentile(directTimes, fraction);
        state.counters["direct_" + suffix] = base;
        state.counters["bridge_added_" + suffix] = percentile(bridgeTimes, fraction) - base;
        state.counters["remote_added_" + suffix] = percentile(remoteTimes, fraction) - base;
    }
    auto requests = static_cast<double>(directTimes.size());
    // For example, 600,000 microseconds of CPU time gained over 2000 requests gives 300 per
    // request.
    state.counters["bridge_cpu_us_per_request"] = (cpuMicroseconds(bridge.pid()) - bridgeCPU) / requests;
    state.counters["remote_cpu_us_per_request"] = (cpuMicroseconds(remote.pid()) - remoteCPU) / requests;
    // Both peaks, like the CPU times above, are read while the relays still run; closing their
    // input comes afterwards.
    state.counters["bridge_peak_MiB"] = peakResidentMiB(bridge.pid());
    state.counters["remote_peak_MiB"] = peakResidentMiB(remote.pid());
    sendHTTPRequest(url, "DELETE", { { "Mcp-Session-Id", headers["Mcp-Session-Id"] } }, "", 5s);
    for (ChildProcess* relay : { &bridge, &remote }) {
        relay->closeInput();
        relay->waitForExit(10s);
    }
    std::filesystem::remove_all(configDirectory);
}

} // namespace

// The fixed count keeps the library from choosing one itself, which could call the function
// several times and start new relays each time. UseManualTime makes it use the values given to
// SetIterationTime.
BENCHMARK(BM_InterleavedAddedLatency)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectToSDKServer)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThroughZelvoMCPBridge)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThroughMCPRemote)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
