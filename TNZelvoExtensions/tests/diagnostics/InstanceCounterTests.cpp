/*
 * Checks InstanceCounter through the report it prints. Table rows apply increments and decrements
 * to a fresh counter and compare the whole captured text, which fixes the layout, the sort order
 * and the omission of zero counts. Further tests count from several threads at once and swap the
 * shared counter.
 */
#include "TNZelvoExtensions/InstanceCounter.h"

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

using namespace TNZelvoExtensions;

namespace {

// A report is this heading, one "  name : count" line per non-zero name, and an empty line. With
// nothing to list, that leaves the heading plus "\n".
const std::string heading = "\n=====================\nLeaked instances\n=====================\n";

// Capturing has to begin before the print call. The counter is only read, so a test can take the
// report twice and compare.
std::string report(InstanceCounter& counter)
{
    TestSupport::CapturedLines captured;
    counter.printInstanceCount();
    return captured.take();
}

}

TEST(InstanceCounter, ReportsNonZeroCountsUnderTheHeading)
{
    struct Row {
        const char* description;
        std::function<void(InstanceCounter&)> count;
        // Holds several texts where the order is open: "Page" and "page" are equal once
        // lower-cased, so either may come first.
        std::vector<std::string> acceptedReports;
    };
    const Row rows[] = {
        { "nothing counted", [](InstanceCounter&) {}, { heading + "\n" } },
        { "names differing only in case are separate, in either order",
            [](InstanceCounter& c) {
                c.incrementInstanceCount("Page");
                c.incrementInstanceCount("Page");
                c.incrementInstanceCount("page");
                c.decrementInstanceCount("Page");
            },
            { heading + "  Page : 1\n  page : 1\n\n", heading + "  page : 1\n  Page : 1\n\n" } },
        { "a name never incremented goes negative", [](InstanceCounter& c) { c.decrementInstanceCount("Ghost"); },
            { heading + "  Ghost : -1\n\n" } },
        { "a count back at zero is left out",
            [](InstanceCounter& c) {
                c.incrementInstanceCount("Gone");
                c.decrementInstanceCount("Gone");
                c.incrementInstanceCount("Kept");
            },
            { heading + "  Kept : 1\n\n" } },
        { "ordered by the lower-cased name",
            [](InstanceCounter& c) {
                // Byte order would put "Zebra" before "apple", and "Émile" before "éclair". The
                // expected order therefore needs lower-casing that also covers non-ASCII letters;
                // both accented names still follow "Zebra".
                for (const char* name : { "Zebra", "apple", "Émile", "éclair", "Mango" })
                    c.incrementInstanceCount(name);
            },
            { heading + "  apple : 1\n  Mango : 1\n  Zebra : 1\n  éclair : 1\n  Émile : 1\n\n" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        InstanceCounter counter;
        row.count(counter);
        std::string printed = report(counter);
        EXPECT_NE(std::find(row.acceptedReports.begin(), row.acceptedReports.end(), printed), row.acceptedReports.end())
            << printed;
        // A second report must match the first, so printing may neither reset nor drop counts.
        EXPECT_EQ(report(counter), printed) << "printing changes nothing";
    }
}

TEST(InstanceCounter, CountsFromManyThreadsAreNeverLost)
{
    InstanceCounter counter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Each round adds two and takes one away, a net of 1, so 8 threads with 1000 rounds
            // leave 8000. A lost update in either direction changes the total.
            for (int i = 0; i < 1000; ++i) {
                counter.incrementInstanceCount("Node");
                counter.incrementInstanceCount("Node");
                counter.decrementInstanceCount("Node");
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(report(counter), heading + "  Node : 8000\n\n");
}

TEST(InstanceCounter, TheSharedCounterCanBeReplaced)
{
    auto original = InstanceCounter::shared();
    EXPECT_EQ(InstanceCounter::shared(), original);
    auto replacement = std::make_shared<InstanceCounter>();
    InstanceCounter::setShared(replacement);
    EXPECT_EQ(InstanceCounter::shared(), replacement);
    // The shared counter is static state that outlives this test, so the original goes back. The
    // checks above are EXPECTs, which let execution get here even if one fails.
    InstanceCounter::setShared(original);
}
