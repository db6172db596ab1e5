#pragma once

#include <Platform/Diagnostics.h>

#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The libraries' own lines (Platform::printLine) collected by a test instead of reaching standard output:
//   TestSupport::CapturedLines captured;
//   context->setParentContext(child);
//   EXPECT_EQ(captured.take(), "Context ...: refusing parent ...\n");
// Header-only; needs Platform. Lines from every thread are collected while the object lives.
namespace TestSupport {

class CapturedLines {
public:
    CapturedLines()
        : sink_([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            text_.append(line);
            text_.push_back('\n');
        })
    {
    }

    /// The lines written since construction or the last take(), each ending in a line feed, as they would
    /// have stood on standard output; clears them.
    std::string take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(text_, {});
    }

    /// The lines written so far, without taking them.
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> result;
        std::istringstream in(text_);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
    // Last: removed first, so no line reaches the members above once they go.
    Platform::ScopedDiagnosticsSink sink_;
};

}
