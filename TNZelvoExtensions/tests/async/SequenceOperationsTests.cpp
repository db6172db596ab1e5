/*
 * Checks operations that apply a coroutine to each element of a sequence, one after another or all
 * at once: result order, empty input, failures and cancellation. Semaphores inside the callables
 * force the awkward schedules, such as the first element finishing last. The concurrent forms
 * differ on failure: concurrentMap reports the earliest failure in input order and leaves later
 * tasks running, while concurrentForEach reports the first in time, after cancelling and awaiting
 * the rest. State that tasks may still use after the call has returned is held by shared_ptr.
 */
#include "TNZelvoExtensions/AsyncSemaphore.h"
#include "TNZelvoExtensions/SequenceOperations.h"

#include <Platform/TaskHandle.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <numeric>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TNZelvoExtensions;
using Platform::CancellationError;
using Platform::Task;

namespace {

const std::vector<int> oneToFive { 1, 2, 3, 4, 5 };

Task<int> tenTimes(int x) { co_return x * 10; }

// An absent value for even numbers, so 1 to 5 gives 10, 30 and 50 in the compact-map rows.
Task<std::optional<int>> tenTimesIfOdd(int x)
{
    if (x % 2 == 0)
        co_return std::nullopt;
    co_return x * 10;
}

Task<std::vector<int>> twice(int x) { co_return std::vector<int> { x, x }; }

// Element 1 finishes last: it waits until 2 and 3 have signalled.
struct OneFinishesLast {
    // A shared pointer, so that copies of this callable still signal and wait on one semaphore.
    std::shared_ptr<AsyncSemaphore> laterDone = std::make_shared<AsyncSemaphore>(0);
    Task<int> operator()(int x) const
    {
        if (x == 1) {
            // One wait for each of the two other elements, so this suits exactly the input 1, 2,
            // 3. Run one after another it would hang, because element 1 would wait for elements
            // not yet started.
            co_await laterDone->wait();
            co_await laterDone->wait();
        } else {
            laterDone->signal();
        }
        co_return x * 10;
    }
};

}

TEST(SequenceOperations, ResultsComeInInputOrder)
{
    struct Row {
        const char* description;
        // A function and not a task, so the work is created only when its row is reached.
        std::function<Task<std::vector<int>>()> run;
        std::vector<int> expected;
    };
    const std::vector<int> oneToThree { 1, 2, 3 };
    const Row rows[] = {
        { "asyncMap", [&] { return asyncMap(oneToThree, tenTimes); }, { 10, 20, 30 } },
        { "asyncCompactMap drops absent values", [&] { return asyncCompactMap(oneToFive, tenTimesIfOdd); },
            { 10, 30, 50 } },
        { "asyncFlatMap concatenates", [] { return asyncFlatMap(std::vector { 1, 2 }, twice); }, { 1, 1, 2, 2 } },
        { "asyncMap over a generated series", [] { return asyncMap(std::views::iota(1, 4), tenTimes); },
            { 10, 20, 30 } },
        { "concurrentMap where the first element finishes last",
            [&] { return concurrentMap(oneToThree, OneFinishesLast {}); }, { 10, 20, 30 } },
        { "concurrentCompactMap drops absent values", [&] { return concurrentCompactMap(oneToFive, tenTimesIfOdd); },
            { 10, 30, 50 } },
        { "concurrentFlatMap concatenates", [] { return concurrentFlatMap(std::vector { 1, 2 }, twice); },
            { 1, 1, 2, 2 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(syncWait(row.run()), row.expected);
    }
}

TEST(SequenceOperations, EmptyInputCallsNothing)
{
    const std::vector<int> none;
    std::atomic<int> calls = 0;
    // One counting callable for each result type the operations expect. They share a single
    // counter, so one check at the end covers all eight calls.
    auto counted = [&](int x) -> Task<int> {
        ++calls;
        co_return x;
    };
    auto countedOptional = [&](int x) -> Task<std::optional<int>> {
        ++calls;
        co_return x;
    };
    auto countedList = [&](int x) -> Task<std::vector<int>> {
        ++calls;
        co_return std::vector<int> { x };
    };
    auto countedVoid = [&](int) -> Task<void> {
        ++calls;
        co_return;
    };
    EXPECT_TRUE(syncWait(asyncMap(none, counted)).empty());
    EXPECT_TRUE(syncWait(asyncCompactMap(none, countedOptional)).empty());
    EXPECT_TRUE(syncWait(asyncFlatMap(none, countedList)).empty());
    syncWait(asyncForEach(none, countedVoid));
    EXPECT_TRUE(syncWait(concurrentMap(none, counted)).empty());
    EXPECT_TRUE(syncWait(concurrentCompactMap(none, countedOptional)).empty());
    EXPECT_TRUE(syncWait(concurrentFlatMap(none, countedList)).empty());
    syncWait(concurrentForEach(none, countedVoid));
    EXPECT_EQ(calls, 0);
}

TEST(SequenceOperations, SequentialOperationsStopAtTheFirstFailure)
{
    // Needs no lock, because the sequential map does not start an element until the one before it
    // has ended. The missing 3 shows that it stopped at the failure.
    std::vector<int> called;
    auto failsOnTwo = [&](int x) -> Task<int> {
        called.push_back(x);
        if (x == 2)
            throw std::runtime_error("two");
        co_return x;
    };
    EXPECT_THROW(syncWait(asyncMap(std::vector { 1, 2, 3 }, failsOnTwo)), std::runtime_error);
    EXPECT_EQ(called, (std::vector<int> { 1, 2 }));
}

TEST(SequenceOperations, ConcurrentMapReportsTheEarliestFailureInInputOrderAndLeavesLaterTasksRunning)
{
    // 3 fails at once; 1 fails only after 3 has failed; 2 runs until the test lets it finish.
    struct Shared {
        // Shared ownership matters here, as element 2 is still suspended on letTwoFinish after
        // concurrentMap has thrown.
        AsyncSemaphore threeFailed { 0 };
        AsyncSemaphore letTwoFinish { 0 };
        std::atomic<bool> oneEnded = false;
        std::atomic<bool> twoEnded = false;
    };
    auto shared = std::make_shared<Shared>();
    auto transform = [shared](int x) -> Task<int> {
        if (x == 3) {
            shared->threeFailed.signal();
            throw std::runtime_error("three");
        }
        if (x == 1) {
            // Makes 1 fail later in time than 3 although it comes earlier in the input. Reporting
            // "one" therefore shows that input order decides.
            co_await shared->threeFailed.wait();
            shared->oneEnded = true;
            throw std::runtime_error("one");
        }
        co_await shared->letTwoFinish.wait();
        shared->twoEnded = true;
        co_return x;
    };
    try {
        syncWait(concurrentMap(std::vector { 1, 2, 3 }, transform));
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "one");
        EXPECT_TRUE(shared->oneEnded);
        // Element 2 cannot have ended, since its semaphore is signalled only below. The call
        // returned without waiting for it.
        EXPECT_FALSE(shared->twoEnded);
    }
    shared->letTwoFinish.signal();
    // Nothing is left to wait on for element 2, so its flag is polled, with a limit that turns a
    // lost task into a failure instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shared->twoEnded && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(shared->twoEnded);
}

TEST(SequenceOperations, ConcurrentForEachReportsTheFirstFailureInTimeAfterCancellingAndAwaitingTheOthers)
{
    struct Shared {
        // Nobody signals it, so cancellation is the only way out of the wait.
        AsyncSemaphore never { 0 };
        std::atomic<int> sawCancellation = 0;
        std::atomic<int> ended = 0;
    };
    auto shared = std::make_shared<Shared>();
    auto body = [shared](int x) -> Task<void> {
        // The destructor counts the body as ended whichever way it leaves, including the immediate
        // throw for 3.
        struct Ending {
            Shared& shared;
            ~Ending() { ++shared.ended; }
        } ending { *shared };
        if (x == 3)
            throw std::runtime_error("three");
        try {
            co_await shared->never.waitUnlessCancelled();
        } catch (const CancellationError&) {
            ++shared->sawCancellation;
            // A different error from each cancelled element, which must not replace "three" as the
            // one reported.
            throw std::runtime_error("cancelled " + std::to_string(x));
        }
    };
    try {
        syncWait(concurrentForEach(std::vector { 1, 2, 3, 4 }, body));
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "three");
        // Elements 1, 2 and 4 saw the cancellation, and all 4 bodies ended. These are read without
        // any wait, so the call must have awaited its children before throwing.
        EXPECT_EQ(shared->sawCancellation, 3);
        EXPECT_EQ(shared->ended, 4);
    }
}

TEST(SequenceOperations, CancellingTheCallerDoesNotStopConcurrentMap)
{
    auto release = std::make_shared<AsyncSemaphore>(0);
    auto transform = [release](int x) -> Task<int> {
        // A plain wait(), which does not react to cancellation, so a value is missing only if the
        // map itself gives up.
        co_await release->wait();
        co_return x * 10;
    };
    std::vector<int> input(50);
    std::iota(input.begin(), input.end(), 0);
    auto caller = [&]() -> Task<std::vector<int>> { co_return co_await concurrentMap(input, transform); };
    auto handle = Platform::spawn(caller());
    handle.cancel();
    // One signal for each element. Signals that arrive before their wait are stored, so it does
    // not matter how far the tasks have got.
    for (int i = 0; i < 50; ++i)
        release->signal();
    auto values = handle.wait();
    ASSERT_EQ(values.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(values[i], i * 10);
}

TEST(SequenceOperations, CancellingTheCallerCancelsTheChildrenOfConcurrentForEach)
{
    auto never = std::make_shared<AsyncSemaphore>(0);
    std::atomic<int> cancelled = 0;
    auto body = [never, &cancelled](int) -> Task<void> {
        try {
            // Throws whether the cancellation comes before the wait or during it, so the moment at
            // which cancel() lands below does not matter.
            co_await never->waitUnlessCancelled();
        } catch (const CancellationError&) {
            ++cancelled;
            // Passed on so that the caller's handle fails with the same error type.
            throw;
        }
    };
    std::vector<int> input { 1, 2, 3 };
    auto caller = [&]() -> Task<void> { co_await concurrentForEach(input, body); };
    auto handle = Platform::spawn(caller());
    handle.cancel();
    EXPECT_THROW(handle.wait(), CancellationError);
    // Read after the handle has finished, so all three children must have been cancelled and
    // awaited by then.
    EXPECT_EQ(cancelled, 3);
}
