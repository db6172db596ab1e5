/*
 * Checks the contract of `whenAll` from the awaiting side: results follow input order, empty input
 * completes, a failure or an outside cancellation reaches the children, and the caller resumes
 * only once they have ended. The helper coroutines finish on a gate, by throwing, or on
 * cancellation. Tests that cancel count ended children in an atomic, as children may run on
 * several pool threads.
 */
#include "Platform/TaskHandle.h"
#include "Platform/WhenAll.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

using namespace Platform;
using TaskTestSupport::eventually;
using TaskTestSupport::Gate;
using TaskTestSupport::untilCancelled;

namespace {

Task<int> afterGate(Gate& gate, int value)
{
    co_await gate.wait();
    co_return value;
}

Task<void> failsWith(std::string message)
{
    throw std::runtime_error(message);
    // Never reached, but it makes this function a coroutine: without it the throw would leave the
    // plain call inside `push_back`, before `whenAll` had a task.
    co_return;
}

Task<void> failsOnceCancelled(std::atomic<int>& ended, std::string message)
{
    try {
        co_await untilCancelled();
    } catch (const CancellationError&) {
    }
    // Counted before the throw, so a child is included even though it ends with an error of its
    // own.
    ++ended;
    throw std::runtime_error(message);
}

}

TEST(WhenAll, GivesValuesInInputOrderWhateverOrderTheChildrenFinishIn)
{
    std::deque<Gate> gates(5);
    std::vector<Task<int>> tasks;
    for (int i = 0; i < 5; ++i)
        tasks.push_back(afterGate(gates[i], i * 10));
    auto handle = spawn(whenAll(std::move(tasks)));
    // Gates open from 4 down to 0, each only once its child is waiting there, so the release order
    // is the reverse of the input order.
    for (int i = 4; i >= 0; --i) {
        ASSERT_TRUE(eventually([&] { return gates[i].waiting() == 1; }));
        gates[i].open();
    }
    EXPECT_EQ(handle.wait(), (std::vector<int> { 0, 10, 20, 30, 40 }));
}

TEST(WhenAll, EmptyInputGivesAnEmptyResult)
{
    EXPECT_TRUE(syncWait(whenAll(std::vector<Task<int>>())).empty());
    syncWait(whenAll(std::vector<Task<void>>()));
}

TEST(WhenAll, AFailureCancelsTheOthersAndIsRethrownAfterAllHaveEnded)
{
    std::atomic<int> ended = 0;
    std::vector<Task<void>> tasks;
    tasks.push_back(failsOnceCancelled(ended, "later"));
    // Placed between two waiting children, so cancellation has to reach both an earlier and a
    // later one. Their "later" errors must not replace "first".
    tasks.push_back(failsWith("first"));
    tasks.push_back(failsOnceCancelled(ended, "later"));
    try {
        syncWait(whenAll(std::move(tasks)));
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "first");
        EXPECT_EQ(ended, 2);
    }
}

TEST(WhenAll, CancellingTheAwaitingTaskCancelsTheChildren)
{
    std::atomic<int> ended = 0;
    auto child = [](std::atomic<int>& ended) -> Task<int> {
        try {
            co_await untilCancelled();
        } catch (const CancellationError&) {
            ++ended;
            throw;
        }
        co_return 0;
    };
    std::vector<Task<int>> tasks;
    for (int i = 0; i < 3; ++i)
        tasks.push_back(child(ended));
    auto handle = spawn(whenAll(std::move(tasks)));
    // Nothing waits for the children to start, so the cancel may come before some have; the count
    // of 3 requires each to reach its handler even then.
    handle.cancel();
    EXPECT_THROW(handle.wait(), CancellationError);
    EXPECT_EQ(ended, 3);
}

TEST(WhenAll, ManyChildrenAcrossThePool)
{
    auto square = [](int x) -> Task<long> { co_return long(x) * x; };
    std::vector<Task<long>> tasks;
    for (int i = 0; i < 10'000; ++i)
        tasks.push_back(square(i));
    auto values = syncWait(whenAll(std::move(tasks)));
    ASSERT_EQ(values.size(), 10'000u);
    for (int i = 0; i < 10'000; ++i)
        ASSERT_EQ(values[i], long(i) * i);
}
