/*
 * Turns the command line into the settings of a build. Options are searched by name, so their
 * order is free, the first occurrence wins and unknown elements are ignored.
 */
#include "CLI.h"

#include <algorithm>
#include <limits>

namespace ZelvoCLI {

namespace {

/// The element after the first occurrence of `option`; absent when there is none or it is the last.
std::optional<std::string> optionArgument(const std::vector<std::string>& arguments, const std::string& option)
{
    auto found = std::find(arguments.begin(), arguments.end(), option);
    if (found == arguments.end() || found + 1 == arguments.end())
        return std::nullopt;
    return *(found + 1);
}

}

std::optional<std::int64_t> parseBuildNumber(const std::string& text)
{
    std::size_t index = 0;
    bool negative = false;
    if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
        negative = text[index] == '-';
        ++index;
    }
    if (index == text.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range holds the most negative value too.
    std::int64_t value = 0;
    for (; index < text.size(); ++index) {
        char c = text[index];
        if (c < '0' || c > '9')
            return std::nullopt;
        int digit = c - '0';
        // Checks that value * 10 - digit still fits. After -922337203685477580 a digit 8 passes
        // and gives exactly the minimum; for 9 the bound is -922337203685477579, so the number is
        // refused before it can overflow.
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // An unsigned 9223372036854775808 gets this far, but the minimum has no positive
        // counterpart.
        if (value == std::numeric_limits<std::int64_t>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<CLIArguments> parseArguments(const std::vector<std::string>& arguments)
{
    auto devPack = optionArgument(arguments, "--build-pack");
    auto output = optionArgument(arguments, "--output");
    if (!devPack || !output)
        return std::nullopt;
    CLIArguments parsed { *devPack, *output, std::nullopt };
    // A malformed number does not fail the parse; `build` stays absent and runBuild falls back to
    // 1.
    if (auto build = optionArgument(arguments, "--build"))
        parsed.build = parseBuildNumber(*build);
    return parsed;
}

}
