// Messages per second through subscribe (the stand-in sends a flood of data messages), and the CPU time the
// whole process spends on an idle subscription over 10 s of keep-alives.
#include "support/Cloud.h"

#include "QZCloudLink/Account.h"
#include "QZCloudLink/Subscriptions.h"
#include "client/CloudClient.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <thread>

using namespace QZCloudLinkTests;

namespace {

struct Tick {
    int n = 0;
    static Tick decode(const Platform::Decoder& decoder) { return { decoder.container().nestedContainer("tick").decode<int>("n") }; }
};

void prepare()
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::signInWithCustomAuth("alice"));
    run(QZCloudLink::confirmSignIn("1234"));
    QZCloudLink::detail::CloudClient::shared().resetForTesting();
    auto config = configFor(standIn);
    config.appSyncEndpoint = "https://127.0.0.1:" + std::to_string(standIn.realtimePort()) + "/graphql";
    QZCloudLink::detail::CloudClient::shared().configure(config);
}

Platform::Task<int> readValues(Platform::AsyncStream<Tick>& stream, int count)
{
    int read = 0;
    while (read < count) {
        auto value = co_await stream.next();
        if (!value)
            break;
        ++read;
    }
    co_return read;
}

void BM_SubscribeMessages(benchmark::State& state)
{
    prepare();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto stream = QZCloudLink::subscribe<Tick>("subscription Flood { tick { n } }", QZCloudLink::GraphQLVariables { { "count", count } });
        if (Platform::syncWait(readValues(stream, count)) != count)
            state.SkipWithError("the stream ended early");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

double processCPUSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

void BM_IdleSubscriptionCPU(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        auto stream = QZCloudLink::subscribe<Tick>("subscription Ticks { tick { n } }");
        Platform::syncWait(readValues(stream, 3));
        double start = processCPUSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(10)); // the server sends a keep-alive every 0.5 s
        state.counters["cpu_ms_per_10s"] = (processCPUSeconds() - start) * 1000;
    }
}

}

BENCHMARK(BM_SubscribeMessages)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_IdleSubscriptionCPU)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
