/*
 * Drives SequencedBuffer with a tiny item type in three ways. Scripted steps on one thread compare
 * what each call hands on, and what gets printed, with a table. Eight threads then draw numbers at
 * once, to show that the sequence starts at 1 without repeats or gaps. Last, four threads append
 * items in an unfavourable order, and a callback appends to the buffer that is calling it.
 */
#include "TNZelvoExtensions/SequencedBuffer.h"

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace TNZelvoExtensions;

namespace {

// sequence() returns the place of the item in the order. No test checks payload; it only carries
// the step text or stays empty.
struct Item {
    std::uint64_t number;
    std::string payload;
    std::uint64_t sequence() const { return number; }
};

}

TEST(SequencedBuffer, HandsOnItemsStrictlyInNumberOrderWithoutGaps)
{
    // "+n" appends n and processes, "n" only appends, "p" only processes. `released` lists, per step, the
    // numbers handed on by that step.
    struct Row {
        const char* description;
        std::vector<std::string> steps;
        // Needs one inner list per step, empty ones included, because the outer vectors are
        // compared as a whole: "+2", "+1" gives {} and then { 1, 2 }.
        std::vector<std::vector<std::uint64_t>> released;
        // Compared with the exact captured text, so unexpected output fails a row too.
        std::string output;
    };
    const Row rows[] = {
        { "2 waits for 1, then both go in order", { "+2", "+1" }, { {}, { 1, 2 } }, "" },
        { "nothing is due while 1 and 2 are missing", { "3", "p" }, { {}, {} }, "" },
        { "a gap stops the release even with later numbers waiting", { "2", "4", "+1", "+3" },
            { {}, {}, { 1, 2 }, { 3, 4 } }, "" },
        { "a duplicate is dropped instead of holding back later items", { "+1", "+1", "+2" }, { { 1 }, {}, { 2 } },
            "SEQUENCED BUFFER ERROR: dropped item 1, its number was released already\n" },
        { "a stale number waiting ahead of due items is dropped", { "+1", "+2", "1", "+3" },
            { { 1 }, { 2 }, {}, { 3 } },
            "SEQUENCED BUFFER ERROR: dropped item 1, its number was released already\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        SequencedBuffer<Item> buffer;
        std::vector<std::vector<std::uint64_t>> released;
        // Has to exist before the first step runs, or a message about a dropped item would escape
        // the comparison.
        TestSupport::CapturedLines captured;
        for (const std::string& step : row.steps) {
            std::vector<std::uint64_t> handed;
            auto collect = [&](const Item& item) { handed.push_back(item.number); };
            // "p" is tested first because the last branch parses the whole step as a number, and
            // std::stoull throws on a letter.
            if (step == "p")
                buffer.process(collect);
            else if (step[0] == '+')
                buffer.append(Item { std::stoull(step.substr(1)), step }, collect);
            else
                buffer.append(Item { std::stoull(step), step });
            released.push_back(handed);
        }
        EXPECT_EQ(captured.take(), row.output);
        EXPECT_EQ(released, row.released);
    }
}

TEST(SequencedBuffer, NextSequenceGivesDistinctConsecutiveNumbersAcrossThreads)
{
    SequencedBuffer<Item> buffer;
    constexpr int threads = 8;
    constexpr int each = 1000;
    std::vector<std::vector<std::uint64_t>> drawn(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Each worker pushes only into its own vector, and the outer vector has its full size
            // beforehand, so no lock is needed here.
            for (int i = 0; i < each; ++i)
                drawn[t].push_back(buffer.nextSequence());
        });
    for (auto& worker : workers)
        worker.join();
    std::set<std::uint64_t> all;
    for (auto& numbers : drawn)
        all.insert(numbers.begin(), numbers.end());
    // 8000 distinct integers with smallest 1 and largest 8000 can only be 1 to 8000 without a gap,
    // so these three checks suffice.
    ASSERT_EQ(all.size(), std::size_t(threads * each));
    EXPECT_EQ(*all.begin(), 1u);
    EXPECT_EQ(*all.rbegin(), std::uint64_t(threads * each));
}

TEST(SequencedBuffer, ItemsFinishedOnManyThreadsAreHandedOnOnceEachAndTheCallbackMayAppend)
{
    SequencedBuffer<Item> buffer;
    constexpr int count = 4000;
    std::vector<std::uint64_t> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(buffer.nextSequence());
    // Reversal puts number 1 at index 3999, the last one worker 3 reaches (3 + 4 * 999). Nothing
    // is due before that append, so items pile up first.
    std::reverse(numbers.begin(), numbers.end());

    // Guards `handed`, since the callback may run on any worker. It is not recursive: collect must
    // release it before a nested append can lead to collect again.
    std::mutex mutex;
    std::vector<std::uint64_t> handed;
    std::uint64_t follower = 0; // appended from inside the callback, must not deadlock
    auto collect = [&](const Item& item) {
        std::lock_guard lock(mutex);
        handed.push_back(item.number);
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = t; i < count; i += 4)
                buffer.append(Item { numbers[i], {} }, collect);
        });
    for (auto& worker : workers)
        worker.join();
    // Draws 4001, as 1 to 4000 are taken. The callback for it draws and appends 4002, which makes
    // count + 2 items.
    follower = buffer.nextSequence();
    buffer.append(Item { follower, {} }, [&](const Item& item) {
        collect(item);
        if (item.number == follower)
            buffer.append(Item { buffer.nextSequence(), {} }, collect);
    });

    // Only completeness is checked here, not order: after sorting, a lost or repeated number
    // shifts the values away from i + 1.
    std::sort(handed.begin(), handed.end());
    ASSERT_EQ(handed.size(), std::size_t(count + 2));
    for (std::size_t i = 0; i < handed.size(); ++i)
        ASSERT_EQ(handed[i], i + 1);
}
