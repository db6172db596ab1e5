/*
 * Checks a queue that runs a callable under shared access for read and exclusive access for write,
 * and hands back its result. Two reads must be able to overlap, a write must overlap with nothing,
 * and nesting on one thread must work except for a write inside a read. Threads are joined before
 * the results are checked, so plain variables need no lock by then.
 */
#include "Platform/ReaderWriterQueue.h"

#include <TestSupport/Waiting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Platform;
using TestSupport::Counter;

TEST(ReaderWriterQueue, ReadsRunSideBySide)
{
    ReaderWriterQueue queue("test.reads");
    Counter inside;
    bool sawOther[2] = { false, false };
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back([&, i] {
            queue.read([&] {
                inside.add();
                // Each reader stays inside its read until both have entered, so a queue that ran
                // reads one after the other could not set both flags.
                sawOther[i] = inside.waitUntilAtLeast(2);
            });
        });
    for (auto& t : readers)
        t.join();
    EXPECT_TRUE(sawOther[0]);
    EXPECT_TRUE(sawOther[1]);
}

TEST(ReaderWriterQueue, WritesRunAloneAndReturnResults)
{
    ReaderWriterQueue queue("test.writes");
    int a = 0, b = 0; // guarded only by the queue; the sanitizer sees any overlap
    std::atomic<int> tornReads = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                queue.write([&] {
                    // Between the two increments a and b differ, which is what a read overlapping
                    // a write would catch.
                    ++a;
                    ++b;
                });
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (queue.read([&] { return a != b; }))
                    ++tornReads;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_EQ(queue.read([&] { return a; }), 4000);
}

TEST(ReaderWriterQueue, NestedUseOnTheSameThread)
{
    ReaderWriterQueue queue("test.nested");
    ReaderWriterQueue other("test.other");
    int value = 1;
    // A read falling back to a parent, which reads its own queue, inside the first read.
    EXPECT_EQ(queue.read([&] { return other.read([&] { return queue.read([&] { return value; }); }); }), 1);
    queue.write([&] { value = queue.read([&] { return value + 1; }); });
    EXPECT_EQ(value, 2);
    // The inner write would have to wait for the read around it to end, so it throws instead of
    // hanging.
    EXPECT_THROW(queue.read([&] { queue.write([&] { value = 3; }); }), std::logic_error);
    // The queue is usable afterwards: the failed nesting released everything it took.
    queue.write([&] { value = 4; });
    EXPECT_EQ(queue.read([&] { return value; }), 4);
    EXPECT_THROW(queue.write([]() -> int { throw std::runtime_error("passes through"); }), std::runtime_error);
}
