/*
 * Checks the content hash of context values: a table of value pairs whose hashes must agree or
 * differ, and a text whose hash must change from one process to the next. For the second part the
 * running test binary starts itself twice through the shell and reads the hash each child prints.
 * The printing test skips itself unless an environment variable is set, so it is quiet in a normal
 * run. Apart from the hash of an empty set of values, no hash is compared with a fixed number.
 */
#include "ComputeFixture.h"

#include "TNElement/PropertyComputeCache.h"

#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace TNElement;
using namespace TNElement::PropertyCompute;
using namespace TNElementTests;

namespace {

std::uint64_t hashOf(const ContextValue& value) { return contextValueHash(value); }

// The id is the same for every call, so two results can differ only in their negation flags. A
// flag is written only when true; otherwise it keeps whatever the type starts with.
ContextValue spacing(bool topNegated, bool leftNegated)
{
    TNZelvoExtensions::TNThemeSpacingValue value;
    value.topSpacingId = "4";
    if (topNegated)
        value.topSpacingNegated = true;
    if (leftNegated)
        value.leftSpacingNegated = true;
    return ContextValue::themeSpacing(value);
}

}

TEST(ValueHashing, ContentHashesOfEqualAndDifferentValues)
{
    struct Row {
        const char* description;
        ContextValue a;
        ContextValue b;
        bool equal;
    };
    using Dict = ContextValue::Dictionary;
    // Rows marked true need equal hashes even where the bytes differ: C3 A9 is one composed
    // letter, while 65 CC 81 is an e followed by a combining accent, and both spell the same text.
    // Rows marked false keep kinds apart as well as contents, as with 1.0f against 1.0.
    const Row rows[] {
        { "same text", text("a"), text("a"), true },
        { "different text", text("a"), text("b"), false },
        { "precomposed and decomposed", text("caf\xC3\xA9"), text("cafe\xCC\x81"), true },
        { "float zeros", ContextValue::float_(0.0f), ContextValue::float_(-0.0f), true },
        { "double zeros", ContextValue::double_(0.0), ContextValue::double_(-0.0), true },
        { "float against double", ContextValue::float_(1.0f), ContextValue::double_(1.0), false },
        { "integer against text", ContextValue::integer(1), text("1"), false },
        { "true against text", ContextValue::bool_(true), text("true"), false },
        { "dates", ContextValue::date(Platform::Date { 5 }), ContextValue::date(Platform::Date { 6 }), false },
        { "colours", ContextValue::color(Platform::Color { 1, 0, 0, 1 }), ContextValue::color(Platform::Color { 1, 0, 0, 0.5 }), false },
        { "dictionary entry order", ContextValue::dict(Dict { { "a", text("1") }, { "b", text("2") } }),
            ContextValue::dict(Dict { { "b", text("2") }, { "a", text("1") } }), true },
        { "dictionary swapped values", ContextValue::dict(Dict { { "a", text("1") }, { "b", text("2") } }),
            ContextValue::dict(Dict { { "a", text("2") }, { "b", text("1") } }), false },
        { "responsive entry order", responsive({ { "base", text("x") }, { "md", text("y") } }), responsive({ { "md", text("y") }, { "base", text("x") } }), true },
        { "responsive breakpoint moved", responsive({ { "base", text("x") } }), responsive({ { "md", text("x") } }), false },
        { "array order", ContextValue::array({ text("a"), text("b") }), ContextValue::array({ text("b"), text("a") }), false },
        { "array against dictionary", ContextValue::array({}), ContextValue::dict({}), false },
        { "spacing top negation", spacing(false, false), spacing(true, false), false },
        { "spacing left negation", spacing(false, false), spacing(false, true), false },
        { "spacing equal", spacing(true, true), spacing(true, true), true },
        { "theme colour dark shade", ContextValue::themeColor({ "c", TNZelvoExtensions::Brightness::fiveHunred, "d", std::nullopt }),
            ContextValue::themeColor({ "c", TNZelvoExtensions::Brightness::fiveHunred, "d", TNZelvoExtensions::Brightness::fifty }), false },
    };
    // Comparing the two booleans checks both directions: a false row fails when the hashes
    // collide, a true row when they differ.
    for (const auto& row : rows)
        EXPECT_EQ(hashOf(row.a) == hashOf(row.b), row.equal) << row.description;
    EXPECT_NE(contextValueHash(std::nullopt), hashOf(text("")));
    // Zero is the exact result for no values, whatever the process.
    EXPECT_EQ(hashValues({}), 0u);
    EXPECT_EQ(hashValues({ { "a", text("1") }, { "b", text("2") } }), hashValues({ { "b", text("2") }, { "a", text("1") } }));
}

// Prints a hash for the cross-process row below when asked through the environment.
TEST(ValueHashing, PrintForAnotherProcess)
{
    // Only an unset variable gives null here, so even an empty value would switch the printing on.
    if (!std::getenv("TNELEMENT_PRINT_VALUE_HASH"))
        GTEST_SKIP();
    // The parent cuts the number out between the prefix and the line end, so both belong to the
    // format it relies on. The cast makes the argument fit %llu on platforms where the 64-bit type
    // is unsigned long.
    std::printf("HASH=%llu\n", static_cast<unsigned long long>(contextValueHash(text("same value"))));
}

TEST(ValueHashing, OneValueHashesDifferentlyInTwoProcesses)
{
    auto hashInChild = []() -> std::string {
        // The path carries this process's id because /proc/self would be resolved by the shell and
        // name the wrong program. The filter runs the printing test alone, so a child starts no
        // children of its own.
        std::string command = "TNELEMENT_PRINT_VALUE_HASH=1 /proc/" + std::to_string(getpid())
            + "/exe --gtest_filter=ValueHashing.PrintForAnotherProcess 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return {};
        std::string output;
        std::array<char, 256> buffer {};
        // A line longer than 255 characters arrives in pieces, which the appending joins again.
        while (fgets(buffer.data(), buffer.size(), pipe))
            output += buffer.data();
        pclose(pipe);
        auto start = output.find("HASH=");
        // Skips the five characters of the prefix and stops before the line end: in "HASH=123" the
        // line end is at 8, so the length is 8 - 0 - 5 = 3. No prefix gives an empty string.
        return start == std::string::npos ? std::string() : output.substr(start + 5, output.find('\n', start) - start - 5);
    };
    std::string first = hashInChild();
    std::string second = hashInChild();
    // Both failures, a pipe that did not open and output without the prefix, show up here as empty
    // text.
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // A hash that differs between processes can't be stored or handed to another process.
    EXPECT_NE(first, second);
}
