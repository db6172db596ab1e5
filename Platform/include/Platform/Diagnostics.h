#pragma once

#include <functional>
#include <string_view>

// The one way a library writes its own lines (warnings, limits reached, leak reports). By default each line
// goes to standard output, as the lines the system documents do; a host may send them elsewhere (the
// example program sends them to standard error) and a test may collect them.
namespace Platform {

/// Receives one line, without its line feed. Called on the writing thread, one call at a time; it must not
/// write through printLine itself.
using DiagnosticsSink = std::function<void(std::string_view line)>;

/// Writes `line` and a line feed through the current sink. Safe from any thread: lines never interleave.
/// A sink that throws loses that line; the exception does not reach the writer.
void printLine(std::string_view line);

/// Replaces the process-wide sink and returns the one it replaces. An empty sink restores standard output.
DiagnosticsSink setDiagnosticsSink(DiagnosticsSink sink);

/// Standard output, flushed after every line.
void writeToStandardOutput(std::string_view line);
/// Standard error.
void writeToStandardError(std::string_view line);

/// Installs a sink for its lifetime and restores the previous one afterwards.
class ScopedDiagnosticsSink {
public:
    explicit ScopedDiagnosticsSink(DiagnosticsSink sink) : previous_(setDiagnosticsSink(std::move(sink))) {}
    ~ScopedDiagnosticsSink() { setDiagnosticsSink(std::move(previous_)); }
    ScopedDiagnosticsSink(const ScopedDiagnosticsSink&) = delete;
    ScopedDiagnosticsSink& operator=(const ScopedDiagnosticsSink&) = delete;

private:
    DiagnosticsSink previous_;
};

}
