/*
 * Gives a test its own folder of stub scripts, a pool that reads them, and a way to see how one
 * call ended. A test writes stubs into a ScriptFolder, passes it to makePool, then calls run, or
 * awaits call when several requests must overlap. Both come back with an Outcome, where a thrown
 * error is held as a value instead of leaving the test. The folder has to be filled before the
 * pool needs its scripts and must outlive that use.
 */
#pragma once

#include <Platform/TaskHandle.h>
#include <TNTailwind/TNTailwind.h>
#include <TNTailwind/TailwindPool.h>
#include <TestSupport/Waiting.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

namespace TailwindTests {

/// A fresh folder of stub processor scripts for one test, removed afterwards.
struct ScriptFolder {
    std::filesystem::path path;

    ScriptFolder()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string. canonical then resolves symbolic links, so path is the folder's real location.
        std::string pattern = (std::filesystem::temp_directory_path() / "tailwind-test-XXXXXX").string();
        path = std::filesystem::canonical(mkdtemp(pattern.data()));
    }
    ~ScriptFolder()
    {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    ScriptFolder(const ScriptFolder&) = delete;
    ScriptFolder& operator=(const ScriptFolder&) = delete;

    void write(std::string_view name, std::string_view content) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the script is on disk when write returns.
        std::ofstream(path / name, std::ios::binary) << content;
    }
    void writeBoth(std::string_view content) const
    {
        write("tailwind-processor.js", content);
        write("tailwind-processor-v4.js", content);
    }
};

/// Runs the request's `content` as the body of a function of `request`: one stub serves every case.
inline constexpr std::string_view evaluatingStub = "tn.run = function (request) { return (new Function('request', request.content))(request); };";

inline std::shared_ptr<TNTailwind::TailwindPool> makePool(const ScriptFolder& scripts, int contextCount,
    std::chrono::duration<double> timeLimit = std::chrono::seconds(20), std::int64_t recycleThreshold = 10000)
{
    TNTailwind::TailwindPool::Settings settings;
    settings.contextCount = contextCount;
    settings.recycleThreshold = recycleThreshold;
    settings.scripts.executionTimeLimit = timeLimit;
    // Only the path goes into the settings, so the pool does not keep the ScriptFolder alive.
    settings.scripts.scriptFolder = scripts.path;
    return TNTailwind::TailwindPool::make(settings);
}

/// What one call gave: its output, or the error it threw.
struct Outcome {
    std::optional<TNTailwind::TailwindResult> result;
    std::exception_ptr error;

    const std::optional<std::string>& output() const
    {
        // A static empty value lets the method return a reference when there is no result.
        static const std::optional<std::string> none;
        return result ? result->output : none;
    }
    /// The text of a failedToProcess error; absent for any other outcome.
    std::optional<std::string> failure() const
    {
        if (!error)
            return std::nullopt;
        // An exception_ptr can be examined only by throwing it again. The ProcessorError handler
        // must come first; other standard exceptions yield their text with a prefix, so a
        // comparison with an expected message shows what was really thrown. A ProcessorError of
        // another kind falls through to nullopt.
        try {
            std::rethrow_exception(error);
        } catch (const TNTailwind::ProcessorError& processorError) {
            if (processorError.kind() == TNTailwind::ProcessorError::Kind::failedToProcess)
                return processorError.text();
        } catch (const std::exception& other) {
            return std::string("(other error) ") + other.what();
        }
        return std::nullopt;
    }
};

// The strings are taken by value because a coroutine keeps its parameters in its own frame, where
// they survive suspension. The pool is a reference, so it must outlive the task.
inline Platform::Task<Outcome> call(TNTailwind::TailwindPool& pool, std::string content,
    TNTailwind::TailwindVersion version = TNTailwind::TailwindVersion::v3, std::optional<std::string> config = std::string("{}"))
{
    Outcome outcome;
    try {
        outcome.result = co_await TNTailwind::process(std::move(config), {}, std::move(content), version, pool);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

inline Outcome run(TNTailwind::TailwindPool& pool, std::string content,
    TNTailwind::TailwindVersion version = TNTailwind::TailwindVersion::v3, std::optional<std::string> config = std::string("{}"))
{
    return Platform::syncWait(call(pool, std::move(content), version, std::move(config)));
}

using TestSupport::eventually;

}
