// The engine's own cost per request, measured with a stub script that answers at once: through
// TNTailwind::process with one caller and with one caller per context (threads blocked in syncWait, and
// tasks awaiting in turn), against the script's run called directly on one context (the floor no pool can
// go below), and against the machine's own scaling.
#include <Platform/JavaScriptContext.h>
#include <Platform/TaskHandle.h>
#include <Platform/WhenAll.h>
#include <TNTailwind/TNTailwind.h>
#include <TNTailwind/TailwindJS.h>
#include <TNTailwind/TailwindPool.h>
#include <TNTailwind/TailwindRequest.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <time.h>

namespace {

constexpr const char* stub = "tn.run = function (request) { request.output = 'css'; };";

// The stub scripts' folder, removed when the program ends.
struct StubFolder {
    std::filesystem::path path;
    StubFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tailwind-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder for the stub scripts");
        path = pattern;
        std::ofstream(path / "tailwind-processor.js") << stub;
        std::ofstream(path / "tailwind-processor-v4.js") << stub;
    }
    ~StubFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::filesystem::path stubFolder()
{
    static const StubFolder folder;
    return folder.path;
}

// The processor time of the whole process per request, every thread's (workers, the engine's collector and
// compilers, replacements) counted: rates swing with what else runs on a loaded machine, this much less, and
// a cost per request that grows with the callers is contention. Taken by the first thread around the loop,
// which all threads enter and leave together.
class ProcessorTimePerRequest {
public:
    explicit ProcessorTimePerRequest(benchmark::State& state)
        : state_(state)
        , start_(now())
    {
    }
    void finish(std::int64_t requests)
    {
        if (state_.thread_index() == 0 && requests > 0)
            state_.counters["cpu_us_per_request"] = (now() - start_) * 1e6 / static_cast<double>(requests);
    }

private:
    static double now()
    {
        timespec time {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
    }
    benchmark::State& state_;
    double start_;
};

// The pool the rows share; the second, whose contexts are never recycled, isolates what recycling costs.
TNTailwind::TailwindPool& makeStubPool(std::int64_t recycleThreshold)
{
    TNTailwind::TailwindPool::Settings settings;
    settings.scripts.scriptFolder = stubFolder();
    settings.recycleThreshold = recycleThreshold;
    auto* made = new std::shared_ptr<TNTailwind::TailwindPool>(TNTailwind::TailwindPool::make(settings));
    Platform::syncWait((*made)->pool(TNTailwind::TailwindVersion::v3)); // warmed before timing
    return **made;
}

TNTailwind::TailwindPool& stubPool()
{
    static TNTailwind::TailwindPool& pool = makeStubPool(TNTailwind::TailwindPool::Settings {}.recycleThreshold);
    return pool;
}

TNTailwind::TailwindPool& neverRecycledStubPool()
{
    static TNTailwind::TailwindPool& pool = makeStubPool(std::numeric_limits<std::int64_t>::max());
    return pool;
}

void ProcessThroughThePool(benchmark::State& state)
{
    TNTailwind::TailwindPool& pool = stubPool();
    ProcessorTimePerRequest processorTime(state);
    for (auto _ : state) {
        auto result = Platform::syncWait(TNTailwind::process(std::string("{}"), {}, "<p class=\"p-4\">page</p>", TNTailwind::TailwindVersion::v3, pool));
        benchmark::DoNotOptimize(result);
    }
    processorTime.finish(state.iterations() * state.threads());
    state.SetItemsProcessed(state.iterations());
}
// One caller, then as many callers as the pool has contexts, then twice as many.
BENCHMARK(ProcessThroughThePool)->Threads(1)->Threads(TNTailwind::TailwindPool::defaultContextCount())
    ->Threads(2 * TNTailwind::TailwindPool::defaultContextCount())->UseRealTime();

// Blocked callers whose request starts on their own thread: with a free context it runs there to its end,
// with no hand-off to a pool worker and back (two wakes, each dearer than the request).
void ProcessStartedHere(benchmark::State& state)
{
    TNTailwind::TailwindPool& pool = stubPool();
    ProcessorTimePerRequest processorTime(state);
    for (auto _ : state) {
        auto result = Platform::syncWaitStartingHere(TNTailwind::process(std::string("{}"), {}, "<p class=\"p-4\">page</p>", TNTailwind::TailwindVersion::v3, pool));
        benchmark::DoNotOptimize(result);
    }
    processorTime.finish(state.iterations() * state.threads());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ProcessStartedHere)->Threads(1)->Threads(TNTailwind::TailwindPool::defaultContextCount())
    ->Threads(2 * TNTailwind::TailwindPool::defaultContextCount())->UseRealTime();

// Callers that are tasks themselves, as the engine's own callers are: n tasks on the shared pool, each
// awaiting `requestsPerCaller` requests in turn; no thread blocks between requests.
constexpr int requestsPerCaller = 200;

Platform::Task<void> callRepeatedly(TNTailwind::TailwindPool& pool)
{
    for (int index = 0; index < requestsPerCaller; ++index)
        benchmark::DoNotOptimize(co_await TNTailwind::process(std::string("{}"), {}, "<p class=\"p-4\">page</p>", TNTailwind::TailwindVersion::v3, pool));
}

void ProcessFromTasks(benchmark::State& state)
{
    TNTailwind::TailwindPool& pool = stubPool();
    const auto callers = static_cast<int>(state.range(0));
    ProcessorTimePerRequest processorTime(state);
    for (auto _ : state) {
        std::vector<Platform::Task<void>> calls;
        for (int caller = 0; caller < callers; ++caller)
            calls.push_back(callRepeatedly(pool));
        Platform::syncWait(Platform::whenAll(std::move(calls)));
    }
    processorTime.finish(state.iterations() * callers * requestsPerCaller);
    state.SetItemsProcessed(state.iterations() * callers * requestsPerCaller);
}
BENCHMARK(ProcessFromTasks)->Arg(1)->Arg(TNTailwind::TailwindPool::defaultContextCount())->UseRealTime();

// The same callers serving one queue of requests, as a batch of pages is served: each task takes the next
// request until none is left. Above, every task has its own 200 requests and the batch lasts as long as
// the slowest task: one worker pre-empted for a time slice (a few milliseconds, longer than a batch) by
// any other thread on the machine leaves the other n - 1 callers idle at the end. Here a pre-empted caller
// only holds up its request in progress. The second argument is the batch: at the smaller one, with many
// callers, waking the pool's sleeping workers at the start of each batch (up to milliseconds on a virtual
// machine) is a large part of it; the larger one shows the callers' steady rate.

Platform::Task<void> callWhileLeft(TNTailwind::TailwindPool& pool, std::atomic<int>& left)
{
    while (left.fetch_sub(1, std::memory_order_relaxed) > 0)
        benchmark::DoNotOptimize(co_await TNTailwind::process(std::string("{}"), {}, "<p class=\"p-4\">page</p>", TNTailwind::TailwindVersion::v3, pool));
}

void serveSharedQueue(benchmark::State& state, TNTailwind::TailwindPool& pool)
{
    const auto callers = static_cast<int>(state.range(0));
    const auto sharedRequests = static_cast<int>(state.range(1));
    ProcessorTimePerRequest processorTime(state);
    for (auto _ : state) {
        std::atomic<int> left = sharedRequests;
        std::vector<Platform::Task<void>> calls;
        for (int caller = 0; caller < callers; ++caller)
            calls.push_back(callWhileLeft(pool, left));
        Platform::syncWait(Platform::whenAll(std::move(calls)));
    }
    processorTime.finish(state.iterations() * sharedRequests);
    state.SetItemsProcessed(state.iterations() * sharedRequests);
}

void ProcessQueueFromTasks(benchmark::State& state)
{
    serveSharedQueue(state, stubPool());
}
BENCHMARK(ProcessQueueFromTasks)
    ->ArgsProduct({ { 1, TNTailwind::TailwindPool::defaultContextCount() }, { 4000, 40000 } })
    ->UseRealTime();

// The same with contexts that are never recycled. A context is replaced every 10 000 requests, so with n
// callers the stub's contexts are replaced n times as often per second as with one: the replacements are made
// (an engine each, about a millisecond) and the retired engines torn down on other threads, which then compete
// with the callers for processors, where with one caller they run on idle ones. The difference between the two
// rows is what recycling costs; the row above is the goal's.
void ProcessQueueFromTasksNeverRecycled(benchmark::State& state)
{
    serveSharedQueue(state, neverRecycledStubPool());
}
BENCHMARK(ProcessQueueFromTasksNeverRecycled)
    ->ArgsProduct({ { 1, TNTailwind::TailwindPool::defaultContextCount() }, { 40000 } })
    ->UseRealTime();

// The machine's own ceiling: a request's worth of arithmetic (about 6 µs) that touches no memory and shares
// nothing, on one thread and on n. Where the processors are virtual and share physical cores or a power
// budget, n such threads reach well under n times one thread's rate; the scaling of the rows here is to be
// read against this one's, measured in the same run.
void ArithmeticOnEveryThread(benchmark::State& state)
{
    double x = 1.0;
    for (auto _ : state) {
        for (int step = 0; step < 2500; ++step)
            x = x * 1.0000001 + 1e-9; // each step waits for the last: no two run at once on one core
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ArithmeticOnEveryThread)->Threads(1)->Threads(TNTailwind::TailwindPool::defaultContextCount())->UseRealTime();

// The floor: the same stub's run called on one ready context, with the same request object, JSON
// configuration and completion, and no pool, queue or task. With n threads, each on a context of its own,
// nothing is shared but the engine and the machine: the ceiling for n callers through the pool.
class DirectContext {
public:
    explicit DirectContext(bool withTimeLimit)
        : context_(Platform::JavaScriptContext::create())
    {
        if (withTimeLimit)
            context_->setExecutionTimeLimit(TNTailwind::TailwindScriptOptions {}.executionTimeLimit);
        context_->evaluate(TNTailwind::TailwindJS::preamble);
        context_->evaluate(stub);
        run_ = context_->global("tn").property("run");
    }
    void runOnce()
    {
        std::optional<std::string> output;
        auto request = std::make_shared<TNTailwind::TailwindRequest>("{}", "", std::string(TNTailwind::v3InputStyleSheet),
            "<p class=\"p-4\">page</p>", false, TNTailwind::TailwindScreens {},
            [&output](std::optional<std::string> delivered, std::optional<std::string>) { output = std::move(delivered); });
        context_->setGlobal("tailwindConfig", context_->parseJSON(request->config()));
        Platform::JavaScriptValue scriptRequest = request->scriptObject(*context_, request);
        run_.call({ scriptRequest });
        scriptRequest.detachNative();
        benchmark::DoNotOptimize(output);
    }

private:
    std::optional<Platform::JavaScriptContext> context_;
    Platform::JavaScriptValue run_;
};

// Runs a fresh context's stub enough times for the engine to have compiled it in its upper tiers before the
// timing starts, as the pool's long-lived contexts have: n fresh contexts compiling at once in the timed loop
// took processors from the callers and made the direct rows a poor ceiling.
constexpr int warmUpRuns = 20000;

void runDirectly(benchmark::State& state, bool withTimeLimit)
{
    DirectContext context(withTimeLimit);
    for (int run = 0; run < warmUpRuns; ++run)
        context.runOnce();
    ProcessorTimePerRequest processorTime(state);
    for (auto _ : state)
        context.runOnce();
    processorTime.finish(state.iterations() * state.threads());
    state.SetItemsProcessed(state.iterations());
}

void RunCalledDirectly(benchmark::State& state)
{
    runDirectly(state, false);
}
BENCHMARK(RunCalledDirectly)->Threads(1)->Threads(TNTailwind::TailwindPool::defaultContextCount())->UseRealTime();

// The same with the pool's execution time limit set: the engine then reads the thread's processor time at
// every entry into a script, by a system call. Through the pool every request pays this; the rest of the
// difference between the pool's rows and this one is the pool's own.
void RunCalledDirectlyUnderTimeLimit(benchmark::State& state)
{
    runDirectly(state, true);
}
BENCHMARK(RunCalledDirectlyUnderTimeLimit)->Threads(1)->Threads(TNTailwind::TailwindPool::defaultContextCount())->UseRealTime();

// The task callers' ceiling: the tasks of ProcessFromTasks, started and awaited as there, each running the stub
// on a context of its own (with the pool's time limit) instead of through the pool. Starting n tasks on the
// shared pool's workers, which sleep between batches, and waiting for the last of them costs the same in
// both rows; the difference between them is the pool's own (taking and giving back contexts, the request's
// task, recycling contexts).
Platform::Task<void> runRepeatedly(DirectContext& context)
{
    for (int index = 0; index < requestsPerCaller; ++index)
        context.runOnce();
    co_return;
}

void RunCalledDirectlyFromTasks(benchmark::State& state)
{
    std::vector<std::unique_ptr<DirectContext>> contexts;
    for (int caller = 0; caller < state.range(0); ++caller) {
        contexts.push_back(std::make_unique<DirectContext>(true));
        for (int run = 0; run < warmUpRuns; ++run)
            contexts.back()->runOnce();
    }
    ProcessorTimePerRequest processorTime(state);
    for (auto _ : state) {
        std::vector<Platform::Task<void>> calls;
        for (const auto& context : contexts)
            calls.push_back(runRepeatedly(*context));
        Platform::syncWait(Platform::whenAll(std::move(calls)));
    }
    processorTime.finish(state.iterations() * state.range(0) * requestsPerCaller);
    state.SetItemsProcessed(state.iterations() * state.range(0) * requestsPerCaller);
}
BENCHMARK(RunCalledDirectlyFromTasks)->Arg(1)->Arg(TNTailwind::TailwindPool::defaultContextCount())->UseRealTime();

}
