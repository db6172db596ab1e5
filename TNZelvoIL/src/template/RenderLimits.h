#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace TNZelvoIL::RenderLimits {

// Templates come from third-party packs: these bounds keep one from exhausting the stack or the time of
// a render. What lies beyond a bound renders as the empty text, after one line on standard output.
inline constexpr int maxNestingDepth = 256;
inline constexpr int maxIncludeDepth = 32;
inline constexpr std::int64_t maxIterations = 10'000;

enum class Limit { nesting, includes, iterations };

inline void report(Limit limit)
{
    switch (limit) {
    case Limit::nesting:
        std::printf("Template nesting deeper than %d levels: the deeper segments render as empty text\n", maxNestingDepth);
        break;
    case Limit::includes:
        std::printf("Template includes nested deeper than %d levels: the deeper include renders as empty text\n", maxIncludeDepth);
        break;
    case Limit::iterations:
        std::printf("Template loop longer than %lld passes: only the first %lld render\n", static_cast<long long>(maxIterations),
            static_cast<long long>(maxIterations));
        break;
    }
    std::fflush(stdout);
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
        if (passes <= maxIterations)
            return std::max<std::int64_t>(passes, 0);
        report(Limit::iterations);
        return maxIterations;
    }

private:
    bool reported_[3] {};
};

}
