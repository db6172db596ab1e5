#include "TNTailwind/TNTailwind.h"

#include "TNTailwind/TailwindPool.h"

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/DataHelpers.h>

#include <coroutine>
#include <mutex>

namespace TNTailwind {

ProcessorError::ProcessorError(Kind kind, std::string text)
    : std::runtime_error(kind == Kind::noConfig ? std::string("No Tailwind configuration") : text)
    , kind_(kind)
    , text_(std::move(text))
{
}

ProcessorError ProcessorError::failedToProcess(std::string text)
{
    return ProcessorError(Kind::failedToProcess, std::move(text));
}

ProcessorError ProcessorError::noConfig()
{
    return ProcessorError(Kind::noConfig, {});
}

PreparedConfig prepare(const std::optional<std::string>& encodedConfig, TailwindVersion version)
{
    if (!encodedConfig)
        throw ProcessorError::noConfig();
    if (version == TailwindVersion::v3)
        return { *encodedConfig, "", std::string(v3InputStyleSheet) };
    Platform::JSON json = Platform::parseJSON(*encodedConfig);
    if (!json.is_object() && !json.is_array())
        throw Platform::DecodingError(Platform::DecodingError::Kind::dataCorrupted, {},
            "The top level of the configuration is neither an object nor an array");
    return prepareSorted(Platform::serializeJSON(json, Platform::OutputFormatting::sortedKeys));
}

PreparedConfig prepareSorted(std::string sortedConfig)
{
    std::string hash = TNZelvoExtensions::sha256(sortedConfig + "|v4-bundle-1");
    return { std::move(sortedConfig), std::move(hash), "" };
}

namespace {

// Runs one request on `context` from this thread and gives the context back before the caller sees the
// result or the error. The run completes the request before it returns (TailwindJS::processHere), so the
// outcome can live on this stack: nothing waits, locks or is shared for it.
std::optional<TailwindResult> serve(TailwindPool& pool, std::shared_ptr<TailwindJS> context, PreparedConfig prepared,
    TailwindScreens screens, std::string content)
{
    struct Outcome {
        std::optional<std::string> output;
        std::optional<std::string> errorDescription;
    } outcome;
    auto request = std::make_shared<TailwindRequest>(std::move(prepared.config), std::move(prepared.configHash),
        std::move(prepared.tailwindCSS), std::move(content), false, std::move(screens),
        [&outcome](std::optional<std::string> output, std::optional<std::string> errorDescription) {
            outcome = { std::move(output), std::move(errorDescription) };
        });
    // Run on this thread rather than handed to a queue worker and back: each hand-off between threads costs
    // more than a short script's run.
    context->processHere(request);
    pool.checkIn(std::move(context));
    if (outcome.errorDescription)
        throw ProcessorError::failedToProcess(std::move(*outcome.errorDescription));
    return TailwindResult { std::move(outcome.output), nullptr };
}

}

Platform::Task<std::optional<TailwindResult>> process(std::optional<std::string> encodedConfig,
    TailwindScreens screens, std::string content, TailwindVersion version)
{
    return process(std::move(encodedConfig), std::move(screens), std::move(content), version, TailwindPool::shared());
}

// Each overload is one task whose wait for a context is no task of its own: a request awaited by a task costs
// one frame and one copy of the awaiting task's context.
Platform::Task<std::optional<TailwindResult>> process(std::optional<std::string> encodedConfig,
    TailwindScreens screens, std::string content, TailwindVersion version, TailwindPool& pool)
{
    PreparedConfig prepared = prepare(encodedConfig, version);
    std::shared_ptr<TailwindJS> context = co_await pool.context(version);
    co_return serve(pool, std::move(context), std::move(prepared), std::move(screens), std::move(content));
}

Platform::Task<std::optional<TailwindResult>> process(PreparedConfig prepared, TailwindScreens screens, std::string content,
    TailwindVersion version, TailwindPool& pool)
{
    std::shared_ptr<TailwindJS> context = co_await pool.context(version);
    co_return serve(pool, std::move(context), std::move(prepared), std::move(screens), std::move(content));
}

}
