#pragma once

// A client call and its anchor (the same exchange from a bare libcurl handle) timed in one run against the same
// peer, one of each per iteration in alternating order, on the same thread inside one task: whatever the peer,
// the placement of threads or the machine's load do during the run falls on both sides alike. The iteration's
// time is the client call's; counters give both sides' p50, p99 and mean in microseconds and the ratios.
#include "support/Cloud.h"

#include <Platform/Task.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QZCloudLinkTests {

struct InterleavedSamples {
    std::vector<double> client;
    std::vector<double> anchor;
};

template<typename>
constexpr bool isTask = false;
template<typename T>
constexpr bool isTask<Platform::Task<T>> = true;

// `client()` and `anchor()` each give a task, awaited, or block.
template<typename ClientCall, typename AnchorCall>
Platform::Task<void> alternate(benchmark::State& state, ClientCall& client, AnchorCall& anchor, InterleavedSamples& samples)
{
    using Clock = std::chrono::steady_clock;
    bool clientFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            auto start = Clock::now();
            if ((turn == 0) == clientFirst) {
                if constexpr (isTask<decltype(client())>)
                    benchmark::DoNotOptimize(co_await client());
                else
                    client();
                std::chrono::duration<double> took = Clock::now() - start;
                samples.client.push_back(took.count() * 1e6);
                state.SetIterationTime(took.count());
            } else {
                if constexpr (isTask<decltype(anchor())>)
                    benchmark::DoNotOptimize(co_await anchor());
                else
                    anchor();
                samples.anchor.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            }
        }
        clientFirst = !clientFirst;
    }
}

inline void reportInterleaved(benchmark::State& state, InterleavedSamples& samples)
{
    if (samples.client.empty())
        return;
    auto describe = [&](std::vector<double>& values, const std::string& name) {
        double mean = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
        std::sort(values.begin(), values.end());
        double p50 = values[values.size() / 2];
        state.counters[name + "_p50_us"] = p50;
        state.counters[name + "_p99_us"] = values[std::min(values.size() - 1, values.size() * 99 / 100)];
        state.counters[name + "_mean_us"] = mean;
        return std::pair { p50, mean };
    };
    auto [clientP50, clientMean] = describe(samples.client, "client");
    auto [anchorP50, anchorMean] = describe(samples.anchor, "anchor");
    state.counters["ratio_p50"] = clientP50 / anchorP50;
    state.counters["ratio_mean"] = clientMean / anchorMean;
}

/// The anchor: a bare libcurl handle kept between calls (so its connection is reused), trusting the test
/// authority, sending `headers` and, when given, `body` as a POST, and dropping the answer.
class BareCurl {
public:
    BareCurl(const std::string& url, const std::vector<std::string>& headers, std::optional<std::string> body = std::nullopt)
        : url_(url)
        , authority_(TestSupport::TestCertificates::authorityFile().string())
        , body_(std::move(body))
    {
        for (const auto& header : headers)
            headers_ = curl_slist_append(headers_, header.c_str());
        curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(curl_, CURLOPT_CAINFO, authority_.c_str());
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        if (body_)
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body_->c_str());
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    }
    ~BareCurl()
    {
        curl_easy_cleanup(curl_);
        curl_slist_free_all(headers_);
    }
    BareCurl(const BareCurl&) = delete;
    BareCurl& operator=(const BareCurl&) = delete;

    bool perform() { return curl_easy_perform(curl_) == CURLE_OK; }

private:
    static std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

    std::string url_;
    std::string authority_;
    std::optional<std::string> body_;
    curl_slist* headers_ = nullptr;
    CURL* curl_ = curl_easy_init();
};

/// Every thread of this process and of the peer on one processor (the last this process may use) while it
/// lives; threads started meanwhile inherit it. Left to the scheduler, each side's round trip paid one or two
/// wake-ups of an idle processor or none, depending on where the peer's connection thread and the caller had
/// been placed: the same code gave two sets of figures from run to run. On one processor the exchanges stay
/// serial as they are anyway (one call waits for its answer), with no cross-processor wake-up on either side.
class OneProcessor {
public:
    explicit OneProcessor(int peer)
        : processes_ { { 0, {} }, { peer, {} } }
    {
        for (auto& [process, mask] : processes_)
            sched_getaffinity(process, sizeof mask, &mask);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &processes_[0].second)) {
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
            }
        place(&one);
    }
    /// Every thread back on what its process could use before, those started meanwhile included.
    ~OneProcessor() { place(nullptr); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    void place(const cpu_set_t* mask)
    {
        for (auto& [process, before] : processes_) {
            std::string tasks = "/proc/" + (process ? std::to_string(process) : std::string("self")) + "/task";
            for (const auto& entry : std::filesystem::directory_iterator(tasks))
                sched_setaffinity(std::stoi(entry.path().filename().string()), sizeof before, mask ? mask : &before);
        }
    }

    std::pair<int, cpu_set_t> processes_[2];
};

/// Runs `client` and `anchor` alternately for the benchmark's iterations.
template<typename ClientCall, typename AnchorCall>
void interleaved(benchmark::State& state, ClientCall client, AnchorCall anchor)
{
    InterleavedSamples samples;
    OneProcessor placement(sharedStandIn().pid());
    run(alternate(state, client, anchor, samples));
    reportInterleaved(state, samples);
}

}
