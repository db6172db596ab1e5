/*
 * Checks where diagnostic lines go: to the innermost scoped sink, and back to the previous one
 * when that scope ends. A sink that throws must not disturb the caller, and lines written by
 * several threads must arrive one at a time.
 */
#include "Platform/Diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Platform;

TEST(Diagnostics, ScopedSinkCollectsLinesAndRestoresThePreviousOne)
{
    std::vector<std::string> outer;
    ScopedDiagnosticsSink outerSink([&](std::string_view line) { outer.emplace_back(line); });
    {
        std::vector<std::string> inner;
        // Declared after the vector it fills, so the sink is removed before the vector is
        // destroyed.
        ScopedDiagnosticsSink innerSink([&](std::string_view line) { inner.emplace_back(line); });
        printLine("first");
        EXPECT_EQ(inner, std::vector<std::string>{"first"});
    }
    printLine("second");
    EXPECT_EQ(outer, std::vector<std::string>{"second"});
}

TEST(Diagnostics, ThrowingSinkDoesNotReachTheWriter)
{
    ScopedDiagnosticsSink sink([](std::string_view) { throw std::runtime_error("sink broke"); });
    EXPECT_NO_THROW(printLine("lost"));
}

TEST(Diagnostics, LinesFromManyThreadsArriveWhole)
{
    std::vector<std::string> lines; // guarded by the sink's own serialisation
    ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 100; ++i) printLine("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& writer : writers) writer.join();
    // Eight writers with 100 lines each. A lost line would change the count, and the check below
    // requires the prefix at position 0.
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& line : lines) EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
}
