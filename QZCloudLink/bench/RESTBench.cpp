// A signed REST GET against the loopback stand-in, over a kept connection and with a new connection per call,
// beside the same GET, unsigned, from a bare reused libcurl handle. Each reports its p50 and p99 latency.
#include "support/Cloud.h"

#include "http/HTTPS.h"

#include <Platform/JSONCoding.h>
#include <Platform/URLLoader.h>

#include <curl/curl.h>

#include <benchmark/benchmark.h>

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

template<typename Call>
void timed(benchmark::State& state, Call call)
{
    std::vector<double> samples;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        call();
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, samples);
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

// The loader alone on the calling thread: no signing, no hop to the network pool.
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

void BM_SignedGetReusedConnection(benchmark::State& state) { signedGet(state, true); }
void BM_SignedGetNewConnection(benchmark::State& state) { signedGet(state, false); }

// What the hops cost alone: onto the shared pool, over to the network pool and back, with no transfer.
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

}

BENCHMARK(BM_UnsignedGetBareCurl)->UseRealTime()->MinTime(3);
BENCHMARK(BM_TaskHopsOnly)->UseRealTime()->MinTime(3);
BENCHMARK(BM_UnsignedGetLoaderReused)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SignedGetReusedConnection)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SignedGetNewConnection)->UseRealTime()->MinTime(3);
