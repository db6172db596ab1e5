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

// Where a call waits for its request: the completion fills it and resumes the waiting task.
class Completion {
public:
    void complete(std::optional<std::string> output, std::optional<std::string> errorDescription)
    {
        std::coroutine_handle<> waiter;
        Platform::Executor* executor = nullptr;
        {
            std::lock_guard lock(mutex_);
            output_ = std::move(output);
            errorDescription_ = std::move(errorDescription);
            done_ = true;
            waiter = std::exchange(waiter_, {});
            executor = executor_;
        }
        if (waiter)
            executor->resume(waiter);
    }

    struct Awaiter {
        Completion& completion;
        bool await_ready() noexcept { return false; }
        template <typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting)
        {
            std::lock_guard lock(completion.mutex_);
            if (completion.done_)
                return false;
            completion.waiter_ = awaiting;
            completion.executor_ = Platform::contextOf(awaiting).executor;
            return true;
        }
        void await_resume() noexcept { }
    };
    Awaiter operator co_await() { return Awaiter { *this }; }

    std::optional<std::string> output_;
    std::optional<std::string> errorDescription_;

private:
    std::mutex mutex_;
    bool done_ = false;
    std::coroutine_handle<> waiter_;
    Platform::Executor* executor_ = nullptr;
};

}

Platform::Task<std::optional<TailwindResult>> process(std::optional<std::string> encodedConfig,
    TailwindScreens screens, std::string content, TailwindVersion version)
{
    co_return co_await process(std::move(encodedConfig), std::move(screens), std::move(content), version, TailwindPool::shared());
}

Platform::Task<std::optional<TailwindResult>> process(std::optional<std::string> encodedConfig,
    TailwindScreens screens, std::string content, TailwindVersion version, TailwindPool& pool)
{
    PreparedConfig prepared = prepare(encodedConfig, version);
    co_return co_await process(std::move(prepared), std::move(screens), std::move(content), version, pool);
}

Platform::Task<std::optional<TailwindResult>> process(PreparedConfig prepared, TailwindScreens screens, std::string content,
    TailwindVersion version, TailwindPool& pool)
{
    std::shared_ptr<TailwindJS> context = co_await pool.acquire(version);
    auto completion = std::make_shared<Completion>();
    auto request = std::make_shared<TailwindRequest>(std::move(prepared.config), std::move(prepared.configHash),
        std::move(prepared.tailwindCSS), std::move(content), false, std::move(screens),
        [completion](std::optional<std::string> output, std::optional<std::string> errorDescription) {
            completion->complete(std::move(output), std::move(errorDescription));
        });
    // Run on this worker rather than handed to a queue worker and back: each hand-off between threads costs
    // more than a short script's run, and every completion path ends within the run.
    context->processHere(request);
    co_await *completion;
    pool.checkIn(std::move(context));
    if (completion->errorDescription_)
        throw ProcessorError::failedToProcess(std::move(*completion->errorDescription_));
    co_return TailwindResult { std::move(completion->output_), nullptr };
}

}
