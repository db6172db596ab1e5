// A GraphQL query against the loopback stand-in beside the same POST from a bare reused libcurl handle.
#include "Interleaved.h"
#include "support/Cloud.h"

#include "QZCloudLink/Account.h"
#include "QZCloudLink/GraphQL.h"

#include <curl/curl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace QZCloudLinkTests;

namespace {

// Sorts `samples` in place and picks by index: with 200 samples p50 is element 100 and p99 element
// 198. Returning on empty input keeps the index in range.
void percentiles(benchmark::State& state, std::vector<double>& samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["p50_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

struct Item {
    std::string id;
    std::string name;
    static Item decode(const Platform::Decoder& decoder)
    {
        auto c = decoder.container();
        return { c.decode<std::string>("id"), c.decode<std::string>("name") };
    }
};

// Also pasted unescaped into the JSON bodies of the bare POSTs, so it must stay free of quotes,
// backslashes and line breaks.
const char* document = "query Value { item { id name } }";

// Must run before anything reads the session's access token. Each benchmark calls it ahead of its
// loop, which keeps it out of the timings.
void signIn()
{
    configureFor(sharedStandIn());
    run(QZCloudLink::signInWithCustomAuth("alice"));
    run(QZCloudLink::confirmSignIn("1234"));
}

void BM_GraphQLQuery(benchmark::State& state)
{
    signIn();
    // One unmeasured query, so that first-call costs stay out of the samples.
    run(QZCloudLink::query<Item>(document, std::nullopt, "item"));
    std::vector<double> samples;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run(QZCloudLink::query<Item>(document, std::nullopt, "item")));
        // Google Benchmark reports a mean over the iterations; percentiles need every call's own
        // time, so it is kept here.
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    percentiles(state, samples);
}

// Holds references to the caller's state and samples across suspensions; this works because the
// caller blocks in `run` until the task ends.
Platform::Task<void> queriesInTask(benchmark::State& state, std::vector<double>& samples)
{
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Item item = co_await QZCloudLink::query<Item>(document, std::nullopt, "item");
        benchmark::DoNotOptimize(item);
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
}

// The same queries awaited one after another inside one task, as the application makes them: no thread
// hand-off of the benchmark's own (syncWait's hop onto the pool and back per query) in the figure.
void BM_GraphQLQueryInTask(benchmark::State& state)
{
    signIn();
    run(QZCloudLink::query<Item>(document, std::nullopt, "item"));
    std::vector<double> samples;
    run(queriesInTask(state, samples));
    percentiles(state, samples);
}

// Returning the full byte count tells libcurl the data was consumed; any other count would fail
// the transfer. Without a callback libcurl would write the answer to standard output.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

void BM_GraphQLPOSTBareCurl(benchmark::State& state)
{
    signIn();
    std::string token = *run(QZCloudLink::session()).accessToken;
    std::string url = sharedStandIn().url("/graphql");
    std::string authority = TestSupport::TestCertificates::authorityFile().string();
    std::string body = std::string(R"({"query":")") + document + "\"}";
    std::string authorization = "Authorization: " + token;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, authorization.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, authority.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Makes the request a POST. libcurl keeps the pointer and does not copy the text, so `body`
    // must outlive every `curl_easy_perform`; the header list is likewise freed only after the
    // loop.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    std::vector<double> samples;
    // One handle serves all iterations, so libcurl can keep its connection and later samples need
    // not include opening one.
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (curl_easy_perform(curl) != CURLE_OK)
            state.SkipWithError("the bare POST failed");
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    percentiles(state, samples);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

// The decisive comparison: the query awaited in a task and the bare POST, alternating in one run.
void BM_GraphQLQueryInterleavedWithBareCurl(benchmark::State& state)
{
    signIn();
    std::string token = *run(QZCloudLink::session()).accessToken;
    run(QZCloudLink::query<Item>(document, std::nullopt, "item"));
    BareCurl bare(sharedStandIn().url("/graphql"), { "Content-Type: application/json", "Authorization: " + token },
        std::string(R"({"query":")") + document + "\"}");
    // Warms the bare handle as the query above warmed the client, so neither side's first exchange
    // falls in the comparison.
    bare.perform();
    // The first callable returns a task, which `alternate` awaits; the second returns nothing and
    // blocks the same thread while it runs.
    interleaved(state, [] { return QZCloudLink::query<Item>(document, std::nullopt, "item"); }, [&] {
        if (!bare.perform())
            state.SkipWithError("the bare POST failed");
    });
}

}

// Manual time, because each iteration runs both sides and `alternate` reports only the client
// call's duration through `SetIterationTime`.
BENCHMARK(BM_GraphQLQueryInterleavedWithBareCurl)->UseManualTime()->MinTime(3);
// Wall-clock time for the rest: a call mostly waits for the peer or another thread, which the main
// thread's CPU time would miss. At least three seconds per run gives the percentiles more samples.
BENCHMARK(BM_GraphQLPOSTBareCurl)->UseRealTime()->MinTime(3);
BENCHMARK(BM_GraphQLQuery)->UseRealTime()->MinTime(3);
BENCHMARK(BM_GraphQLQueryInTask)->UseRealTime()->MinTime(3);
