#include "Platform/Diagnostics.h"

#include <cstdio>
#include <mutex>

namespace Platform {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

DiagnosticsSink& currentSink()
{
    static DiagnosticsSink sink;
    return sink;
}

void write(std::FILE* stream, std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}

void writeToStandardOutput(std::string_view line) { write(stdout, line); }

void writeToStandardError(std::string_view line) { write(stderr, line); }

void printLine(std::string_view line)
{
    // Held across the call so lines from several threads come out whole and in one order.
    std::lock_guard lock(sinkMutex());
    const auto& sink = currentSink();
    if (!sink) {
        writeToStandardOutput(line);
        return;
    }
    try {
        sink(line);
    } catch (...) {
        // A broken sink must not turn a warning into a failure of the caller.
    }
}

DiagnosticsSink setDiagnosticsSink(DiagnosticsSink sink)
{
    std::lock_guard lock(sinkMutex());
    auto previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

}
