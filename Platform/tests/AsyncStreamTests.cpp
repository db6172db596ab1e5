/*
 * Checks the contract between an AsyncStream and the continuation that feeds it: order of values,
 * ways of ending, and the termination handler. Values are yielded through the continuation and
 * read back by readAll, which turns each way of ending into a string to compare. The stream may
 * end from the producer's side by finish, or from the consumer's by cancelling or dropping it;
 * after either, yield returns false and the handler has run once.
 */
#include "Platform/AsyncStream.h"
#include "Platform/TaskHandle.h"

#include <TestSupport/Diagnostics.h>
#include <TestSupport/Waiting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace Platform;

namespace {

// Reads the stream to its end; gives the values and what ended it ("end", the error's text, "cancelled").
Task<std::pair<std::vector<int>, std::string>> readAll(AsyncStream<int>& stream)
{
    std::vector<int> values;
    try {
        // The loop tests whether there is a value, not the value itself, so a yielded 0 does not
        // stop it. The stream is held by reference and must outlive the task.
        while (auto value = co_await stream.next())
            values.push_back(*value);
    } catch (const CancellationError&) {
        co_return std::pair { values, std::string("cancelled") };
    } catch (const std::exception& error) {
        co_return std::pair { values, std::string(error.what()) };
    }
    co_return std::pair { values, std::string("end") };
}

}

TEST(AsyncStream, BufferedValuesArriveInOrderAndEndsRunTheHandlerOnce)
{
    struct Row {
        const char* name;
        std::exception_ptr error;
        const char* ending;
    } rows[] = {
        { "normal end", nullptr, "end" },
        { "end with an error", std::make_exception_ptr(std::runtime_error("broken")), "broken" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto [stream, continuation] = AsyncStream<int>::make();
        std::atomic<int> terminations { 0 };
        continuation.onTermination([&] { ++terminations; });
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(continuation.yield(i));
        // A null error is the normal end. The later finish without an error must not replace
        // "broken" in the second row.
        continuation.finish(row.error);
        continuation.finish(); // ending an ended stream does nothing
        EXPECT_FALSE(continuation.yield(99)) << "discarded after the end";
        // Reading starts only after the end, so both the five values and the error must have been
        // kept, with the error delivered last.
        auto [values, ending] = syncWait(readAll(stream));
        EXPECT_EQ(values, (std::vector<int> { 0, 1, 2, 3, 4 }));
        EXPECT_EQ(ending, row.ending);
        EXPECT_EQ(terminations.load(), 1);
    }
}

TEST(AsyncStream, ValuesFromAnotherThreadWakeTheWaitingConsumer)
{
    auto [stream, continuation] = AsyncStream<int>::make();
    auto reader = spawn(readAll(stream));
    // The thread gets its own copy of the continuation.
    std::thread producer([continuation = continuation] {
        for (int i = 0; i < 1000; ++i)
            continuation.yield(i);
        continuation.finish();
    });
    producer.join();
    auto [values, ending] = reader.wait();
    // An ASSERT, because back() on an empty vector is undefined.
    ASSERT_EQ(values.size(), 1000u);
    EXPECT_EQ(values.back(), 999);
    EXPECT_EQ(ending, "end");
}

TEST(AsyncStream, ConsumerEndsItByCancellingOrDropping)
{
    {
        auto [stream, continuation] = AsyncStream<int>::make();
        TestSupport::Counter terminations;
        continuation.onTermination([&] { terminations.add(); });
        continuation.yield(1);
        auto reader = spawn(readAll(stream));
        // The cancellation may arrive before or after the reader takes the 1, so the values read
        // are not checked.
        reader.cancel();
        auto [values, ending] = reader.wait();
        EXPECT_EQ(ending, "cancelled");
        // Waits instead of comparing at once, as the handler may run on another thread.
        EXPECT_TRUE(terminations.waitUntilAtLeast(1));
        EXPECT_FALSE(continuation.yield(3)) << "nothing is read afterwards";
        continuation.finish();
        EXPECT_EQ(terminations.value(), 1);
    }
    {
        std::atomic<int> terminations { 0 };
        auto made = AsyncStream<int>::make();
        auto continuation = made.second;
        continuation.onTermination([&] { ++terminations; });
        {
            // Leaving this block destroys the stream while the continuation lives on and the 1 is
            // unread; the handler must have run by the time the destructor returns.
            AsyncStream<int> dropped = std::move(made.first);
            continuation.yield(1);
        }
        EXPECT_EQ(terminations.load(), 1);
        EXPECT_TRUE(continuation.isTerminated());
        EXPECT_FALSE(continuation.yield(2));
    }
}

TEST(AsyncStream, AHandlerInstalledAfterTheEndRunsAtOnce)
{
    auto [stream, continuation] = AsyncStream<int>::make();
    continuation.finish();
    // A plain int is enough because the handler has to run before onTermination returns.
    int runs = 0;
    continuation.onTermination([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(AsyncStream, AGrowingBufferWarnsOnce)
{
    // Set up before the first yield so that no line is missed. Nothing reads the stream, so all
    // 25000 values pile up, and still just one line may appear.
    TestSupport::CapturedLines captured;
    auto [stream, continuation] = AsyncStream<int>::make();
    for (int i = 0; i < 25000; ++i)
        continuation.yield(i);
    EXPECT_EQ(captured.lines().size(), 1u);
}
