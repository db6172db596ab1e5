// ZelvoCLI --build-pack <source pack folder> --output <pack> [--build <number>]
#include "CLI.h"

#include <Platform/Diagnostics.h>
#include <Platform/OperationQueue.h>
#include <Platform/Task.h>
#include <Platform/TaskHandle.h>

#include <csignal>

namespace {

/// The build as one task on a queue of its own: the conversion blocks on the transpiler's queue, which
/// work on the shared thread pool must not.
Platform::Task<int> build(std::vector<std::string> arguments)
{
    try {
        ZelvoCLI::runBuild(arguments);
        ZelvoCLI::writeOut("✓ Pack build completed successfully");
        co_return 0;
    } catch (const std::exception& error) {
        ZelvoCLI::writeError(std::string("✗ Error: ") + error.what());
        co_return 1;
    }
}

}

int main(int argc, char** argv)
{
    // The engine's own notes (catalogue issues, warnings) stay off the tool's standard output; its object
    // lifetime traces mean nothing to someone building a pack and are dropped.
    Platform::setDiagnosticsSink([](std::string_view line) {
        if (!line.starts_with("DEINIT "))
            Platform::writeToStandardError(line);
    });
    std::vector<std::string> arguments(argv, argv + argc);
    Platform::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    return Platform::syncWait(build(std::move(arguments)), queue);
}
