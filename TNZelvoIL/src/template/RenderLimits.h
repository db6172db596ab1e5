#pragma once

#include <Platform/Diagnostics.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace TNZelvoIL::RenderLimits {

// Templates come from third-party packs: these bounds keep one from exhausting the stack or the time of
// a render. What lies beyond a bound renders as the empty text, after one line through Platform::printLine.
inline constexpr int maxNestingDepth = 256;
inline constexpr int maxIncludeDepth = 32;
inline constexpr std::int64_t maxIterations = 10'000;
// Per render, over all includes and all loops: depth limits alone still let a template that includes
// itself twice, or nested loops, multiply into billions of renders.
inline constexpr std::int64_t maxIncludesPerRender = 10'000;
inline constexpr std::int64_t maxPassesPerRender = 1'000'000;

enum class Limit { nesting, includes, iterations, includesPerRender, passesPerRender };

inline void report(Limit limit)
{
    auto number = [](std::int64_t value) { return std::to_string(value); };
    switch (limit) {
    case Limit::nesting:
        Platform::printLine("Template nesting deeper than " + number(maxNestingDepth) + " levels: the deeper segments render as empty text");
        break;
    case Limit::includes:
        Platform::printLine("Template includes nested deeper than " + number(maxIncludeDepth)
            + " levels: the deeper include renders as empty text");
        break;
    case Limit::iterations:
        Platform::printLine("Template loop longer than " + number(maxIterations) + " passes: only the first " + number(maxIterations) + " render");
        break;
    case Limit::includesPerRender:
        Platform::printLine("Template renders more than " + number(maxIncludesPerRender) + " includes: the later includes render as empty text");
        break;
    case Limit::passesPerRender:
        Platform::printLine("Template loops make more than " + number(maxPassesPerRender) + " passes in one render: the later passes do not render");
        break;
    }
}

/// Prints the line of each limit once per walk or render that meets it.
class LimitReporter {
public:
    void report(Limit limit)
    {
        bool& reported = reported_[static_cast<int>(limit)];
        if (!reported)
            RenderLimits::report(limit);
        reported = true;
    }

    bool withinNesting(int depth)
    {
        if (depth <= maxNestingDepth)
            return true;
        report(Limit::nesting);
        return false;
    }

    std::int64_t cappedIterations(std::int64_t passes)
    {
        passes = std::max<std::int64_t>(passes, 0);
        if (passes > maxIterations) {
            report(Limit::iterations);
            passes = maxIterations;
        }
        if (passes > passesLeft_) {
            report(Limit::passesPerRender);
            passes = passesLeft_;
        }
        passesLeft_ -= passes;
        return passes;
    }

    /// Counts one include; false once the render has used up its includes.
    bool takeInclude()
    {
        if (includesLeft_ > 0) {
            --includesLeft_;
            return true;
        }
        report(Limit::includesPerRender);
        return false;
    }

private:
    bool reported_[5] {};
    std::int64_t passesLeft_ = maxPassesPerRender;
    std::int64_t includesLeft_ = maxIncludesPerRender;
};

}
