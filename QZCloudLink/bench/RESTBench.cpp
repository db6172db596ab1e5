// A signed REST GET against the loopback stand-in, over a kept connection and with a new connection per call,
// beside the same GET, unsigned, from a bare reused libcurl handle. Each reports its p50 and p99 latency.
#include "Interleaved.h"
#include "support/Cloud.h"

#include "auth/IdentityPool.h"
#include "auth/Logins.h"
#include "client/CloudClient.h"
#include "client/Clock.h"
#include "http/HTTPS.h"
#include "signing/SignatureV4.h"

#include <Platform/JSONCoding.h>
#include <Platform/URLLoader.h>

#include <curl/curl.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace QZCloudLinkTests;

namespace {

void reportPercentiles(benchmark::State& state, std::vector<double>& microseconds)
{
    if (microseconds.empty())
        return;
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["p50_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
}

struct Usage {
    long switches;
    double cpuMicroseconds;
};

Usage processUsage()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto micro = [](const timeval& time) { return time.tv_sec * 1e6 + time.tv_usec; };
    return { usage.ru_nvcsw, micro(usage.ru_utime) + micro(usage.ru_stime) };
}

void reportUsage(benchmark::State& state, const Usage& before, std::vector<double>& samples)
{
    Usage after = processUsage();
    double calls = std::max<double>(1, samples.size());
    state.counters["switches"] = (after.switches - before.switches) / calls;
    state.counters["cpu_us"] = (after.cpuMicroseconds - before.cpuMicroseconds) / calls;
    reportPercentiles(state, samples);
}

// Latency percentiles; per call, the process's voluntary context switches (each thread that sleeps on the way,
// for a hop or for the socket, counts once) and its CPU time on all threads: both hardly move with the load.
template<typename Call>
void timed(benchmark::State& state, Call call)
{
    std::vector<double> samples;
    Usage before = processUsage();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        call();
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportUsage(state, before, samples);
}

template<typename MakeCall>
Platform::Task<void> awaitEach(benchmark::State& state, MakeCall& makeCall, std::vector<double>& samples)
{
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto value = co_await makeCall();
        benchmark::DoNotOptimize(value);
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
}

// As `timed`, with the calls awaited one after another inside one task, as the application makes them: the
// figure holds no thread hand-off of the benchmark's own (syncWait's hop onto the pool and back per call).
template<typename MakeCall>
void timedInTask(benchmark::State& state, MakeCall makeCall)
{
    std::vector<double> samples;
    Usage before = processUsage();
    run(awaitEach(state, makeCall, samples));
    reportUsage(state, before, samples);
}

int connectionsSoFar(StandIn& standIn) { return standIn.state()["connections"].get<int>(); }

void signedGet(benchmark::State& state, bool reuse)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    QZCloudLink::detail::reuseConnections = reuse;
    run(QZCloudLink::get("/bench")); // credentials fetched once, outside the measurement
    int before = connectionsSoFar(standIn);
    timed(state, [] { benchmark::DoNotOptimize(run(QZCloudLink::get("/bench"))); });
    // The control call above opens one connection of its own.
    state.counters["connections"] = connectionsSoFar(standIn) - before - 1;
    QZCloudLink::detail::reuseConnections = true;
}

// The loader alone on the calling thread: no signing, no task.
void BM_UnsignedGetLoaderReused(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    Platform::URLRequest request { *Platform::URL::parse(standIn.url("/api/bench")) };
    request.reusesConnection = true;
    Platform::URLLoader::load(request);
    int before = connectionsSoFar(standIn);
    timed(state, [&] { benchmark::DoNotOptimize(Platform::URLLoader::load(request)); });
    state.counters["connections"] = connectionsSoFar(standIn) - before - 1;
}

// The same unsigned GET through the client's transfer path: the loader in a blocking section of the task's pool
// worker, and syncWait's hops onto the pool and back.
void BM_UnsignedGetThroughSend(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    Platform::URLRequest request { *Platform::URL::parse(standIn.url("/api/bench")) };
    run(QZCloudLink::detail::send(request));
    int before = connectionsSoFar(standIn);
    timed(state, [&] { benchmark::DoNotOptimize(run(QZCloudLink::detail::send(request))); });
    state.counters["connections"] = connectionsSoFar(standIn) - before - 1;
}

void BM_SignedGetReusedConnection(benchmark::State& state) { signedGet(state, true); }

void BM_SignedGetReusedConnectionInTask(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::get("/bench"));
    int before = connectionsSoFar(standIn);
    timedInTask(state, [] { return QZCloudLink::get("/bench"); });
    state.counters["connections"] = connectionsSoFar(standIn) - before - 1;
}
void BM_SignedGetNewConnection(benchmark::State& state) { signedGet(state, false); }

// What the transfer path costs without a transfer: syncWait's hops onto the shared pool and back, and the
// blocking section the transfer would run in.
Platform::Task<int> hopOnly()
{
    QZCloudLink::detail::NetworkAwaiter<int> hop;
    hop.work = [] { return 1; };
    co_return co_await hop;
}

void BM_TaskHopsOnly(benchmark::State& state)
{
    timed(state, [] { benchmark::DoNotOptimize(run(hopOnly())); });
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// What a signed GET of "/bench" sends besides the bare one: date, security token and authorization.
QZCloudLink::detail::Fields signedHeaders(const StandIn& standIn)
{
    using namespace QZCloudLink::detail;
    auto settings = *CloudClient::shared().settings();
    auto idToken = run(idTokenForLogins());
    TemporaryCredentials credentials = run(IdentityPool::shared().credentials(settings, idToken));
    SigningRequest signing;
    signing.method = "GET";
    signing.path = "/api/bench";
    signing.headers = { { "Host", "127.0.0.1:" + std::to_string(standIn.port()) }, { "X-Amz-Date", Clock::amzDate(Clock::now()) },
        { "X-Amz-Security-Token", credentials.sessionToken } };
    Signature signature = sign(signing, { credentials.accessKeyId, credentials.secretKey }, { signing.headers[1].second, "eu-west-2", "execute-api" });
    Fields headers(signing.headers.begin() + 1, signing.headers.end());
    headers.emplace_back("Authorization", signature.authorization);
    return headers;
}

// Signing alone, as a signed GET of "/bench" signs it on every call (the signing key kept).
void BM_SignGet(benchmark::State& state)
{
    using namespace QZCloudLink::detail;
    SigningRequest signing;
    signing.method = "GET";
    signing.path = "/api/bench";
    signing.headers = { { "Host", "127.0.0.1:40123" }, { "X-Amz-Date", "20261218T101500Z" },
        { "X-Amz-Security-Token", std::string(80, 'T') } };
    std::string secret(40, 'S');
    SigningKeys keys { "ASIA0123456789ABCDEF", secret };
    SigningScope scope { "20261218T101500Z", "eu-west-2", "execute-api" };
    for (auto _ : state)
        benchmark::DoNotOptimize(sign(signing, keys, scope));
}

// The client's own work in a signed call before the transfer: the session's ID token, the kept credentials,
// the signature.
Platform::Task<std::size_t> signedCallPrelude(std::string authority)
{
    using namespace QZCloudLink::detail;
    ClientSettings settings = *CloudClient::shared().settings();
    auto idToken = co_await idTokenForLogins();
    TemporaryCredentials credentials = co_await IdentityPool::shared().credentials(settings, std::move(idToken));
    SigningRequest signing;
    signing.method = "GET";
    signing.path = "/api/bench";
    signing.headers = { { "Host", std::move(authority) }, { "X-Amz-Date", Clock::amzDate(Clock::now()) },
        { "X-Amz-Security-Token", credentials.sessionToken } };
    co_return sign(signing, { credentials.accessKeyId, credentials.secretKey }, { signing.headers[1].second, settings.config.region, "execute-api" })
        .authorization.size();
}

void BM_SignedCallPreludeOnly(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::get("/bench"));
    std::string authority = "127.0.0.1:" + std::to_string(standIn.port());
    timed(state, [&] { benchmark::DoNotOptimize(run(signedCallPrelude(authority))); });
}

// The bare reused handle again, carrying a signed call's headers (signed once; the stand-in checks no
// signature on this path): what the longer request costs the peer and the wire.
void BM_SignedHeadersBareCurl(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::get("/bench"));
    std::vector<std::string> lines;
    for (const auto& [name, value] : signedHeaders(standIn))
        lines.push_back(name + ": " + value);
    curl_slist* headers = nullptr;
    for (const auto& line : lines)
        headers = curl_slist_append(headers, line.c_str());
    std::string url = standIn.url("/api/bench");
    std::string authority = TestSupport::TestCertificates::authorityFile().string();
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, authority.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(curl);
    timed(state, [&] {
        if (curl_easy_perform(curl) != CURLE_OK)
            state.SkipWithError("the bare GET failed");
    });
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

// Through the same path, carrying a signed call's headers, Host included (signed once).
void BM_SignedHeadersThroughSend(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::get("/bench"));
    Platform::URLRequest request { *Platform::URL::parse(standIn.url("/api/bench")) };
    request.headers = { { "Host", "127.0.0.1:" + std::to_string(standIn.port()) } };
    for (auto& header : signedHeaders(standIn))
        request.headers.push_back(header);
    run(QZCloudLink::detail::send(request));
    timed(state, [&] { benchmark::DoNotOptimize(run(QZCloudLink::detail::send(request))); });
}

void BM_UnsignedGetBareCurl(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    std::string url = standIn.url("/api/bench");
    std::string authority = TestSupport::TestCertificates::authorityFile().string();
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, authority.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(curl);
    timed(state, [&] {
        if (curl_easy_perform(curl) != CURLE_OK)
            state.SkipWithError("the bare GET failed");
    });
    curl_easy_cleanup(curl);
}

// The decisive comparison: the signed GET awaited in a task and the bare unsigned GET, alternating in one run.
void BM_SignedGetInterleavedWithBareCurl(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::get("/bench"));
    BareCurl bare(standIn.url("/api/bench"), {});
    bare.perform();
    interleaved(state, [] { return QZCloudLink::get("/bench"); }, [&] {
        if (!bare.perform())
            state.SkipWithError("the bare GET failed");
    });
}

// What the signed call's longer request alone costs the peer, libcurl and the wire: the bare handle carrying the
// signed headers (signed once; the stand-in checks no signature on this path) beside the bare GET.
void BM_SignedHeadersBareCurlInterleavedWithBareCurl(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::get("/bench"));
    std::vector<std::string> lines;
    for (const auto& [name, value] : signedHeaders(standIn))
        lines.push_back(name + ": " + value);
    BareCurl signedBare(standIn.url("/api/bench"), lines);
    BareCurl bare(standIn.url("/api/bench"), {});
    signedBare.perform();
    bare.perform();
    interleaved(state, [&] {
        if (!signedBare.perform())
            state.SkipWithError("the bare GET with signed headers failed");
    }, [&] {
        if (!bare.perform())
            state.SkipWithError("the bare GET failed");
    });
}

// The URL loader alone carrying the same signed headers, beside the bare handle carrying them: what the loader
// adds to libcurl's own work, with no signing and no task.
void BM_SignedHeadersLoaderInterleavedWithBareCurl(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::get("/bench"));
    Platform::URLRequest request { *Platform::URL::parse(standIn.url("/api/bench")) };
    request.headers = { { "Host", "127.0.0.1:" + std::to_string(standIn.port()) } };
    std::vector<std::string> lines;
    for (auto& [name, value] : signedHeaders(standIn)) {
        lines.push_back(name + ": " + value);
        request.headers.emplace_back(name, value);
    }
    request.reusesConnection = true;
    request.acceptsCompression = false;
    request.followsRedirects = false;
    BareCurl signedBare(standIn.url("/api/bench"), lines);
    signedBare.perform();
    Platform::URLLoader::load(request);
    interleaved(state, [&] { benchmark::DoNotOptimize(Platform::URLLoader::load(request)); }, [&] {
        if (!signedBare.perform())
            state.SkipWithError("the bare GET with signed headers failed");
    });
}

// The same request through the client's transfer path (a task awaiting the loader in a blocking section of its
// pool worker), beside the bare handle carrying the same headers: the loader and the task, no signing.
void BM_SignedHeadersThroughSendInterleavedWithBareCurl(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::get("/bench"));
    Platform::URLRequest request { *Platform::URL::parse(standIn.url("/api/bench")) };
    request.headers = { { "Host", "127.0.0.1:" + std::to_string(standIn.port()) } };
    std::vector<std::string> lines;
    for (auto& [name, value] : signedHeaders(standIn)) {
        lines.push_back(name + ": " + value);
        request.headers.emplace_back(name, value);
    }
    BareCurl signedBare(standIn.url("/api/bench"), lines);
    signedBare.perform();
    run(QZCloudLink::detail::send(request));
    interleaved(state, [&] { return QZCloudLink::detail::send(request); }, [&] {
        if (!signedBare.perform())
            state.SkipWithError("the bare GET with signed headers failed");
    });
}

// The signed GET beside the transfer path carrying the same headers (signed once): the signing and the
// credentials, measured where they run.
void BM_SignedGetInterleavedWithSend(benchmark::State& state)
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::get("/bench"));
    Platform::URLRequest request { *Platform::URL::parse(standIn.url("/api/bench")) };
    request.headers = { { "Host", "127.0.0.1:" + std::to_string(standIn.port()) } };
    for (auto& header : signedHeaders(standIn))
        request.headers.push_back(header);
    run(QZCloudLink::detail::send(request));
    interleaved(state, [] { return QZCloudLink::get("/bench"); }, [&] { return QZCloudLink::detail::send(request); });
}

}

BENCHMARK(BM_SignedGetInterleavedWithBareCurl)->UseManualTime()->MinTime(3);
BENCHMARK(BM_SignedGetInterleavedWithSend)->UseManualTime()->MinTime(3);
BENCHMARK(BM_SignedHeadersLoaderInterleavedWithBareCurl)->UseManualTime()->MinTime(3);
BENCHMARK(BM_SignedHeadersThroughSendInterleavedWithBareCurl)->UseManualTime()->MinTime(3);
BENCHMARK(BM_SignedHeadersBareCurlInterleavedWithBareCurl)->UseManualTime()->MinTime(3);
BENCHMARK(BM_UnsignedGetBareCurl)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SignedHeadersBareCurl)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SignGet);
BENCHMARK(BM_SignedCallPreludeOnly)->UseRealTime()->MinTime(3);
BENCHMARK(BM_TaskHopsOnly)->UseRealTime()->MinTime(3);
BENCHMARK(BM_UnsignedGetLoaderReused)->UseRealTime()->MinTime(3);
BENCHMARK(BM_UnsignedGetThroughSend)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SignedHeadersThroughSend)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SignedGetReusedConnection)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SignedGetReusedConnectionInTask)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SignedGetNewConnection)->UseRealTime()->MinTime(3);
