/*
 * Runs one Tailwind configuration request through a pooled script context as a queued operation,
 * with a blocking call on top. execute() starts the coroutine run(), which borrows a context,
 * encodes the configuration and hands over a request whose completion stores the result and then
 * finishes the operation. The result crosses threads through result_, guarded by the mutex, and is
 * meant to be read once the operation has finished. resolvedConfig() does that: it queues an
 * operation, waits for it and takes the output text.
 */
#include "TNTailwind/TailwindOperation.h"

#include "TNTailwind/TailwindJS.h"
#include "TNTailwind/TailwindPool.h"

#include <Platform/Diagnostics.h>
#include <Platform/TaskHandle.h>
#include <Platform/ThreadPool.h>
#include <TNZelvoExtensions/OperationQueueSettings.h>

namespace TNTailwind {

TailwindError::TailwindError(Kind kind, std::string text)
    : std::runtime_error(text)
    , kind_(kind)
    , text_(std::move(text))
{
}

TailwindError TailwindError::parsingError(std::string text)
{
    return TailwindError(Kind::parsingError, std::move(text));
}

TailwindOperation::TailwindOperation(Tailwind::Config config, TailwindScreens screens, std::string tailwindCSS,
    std::string content, bool getFullConfig, TailwindPool* pool)
    : config(std::move(config))
    , screens(std::move(screens))
    , tailwindCSS(std::move(tailwindCSS))
    , content(std::move(content))
    , getFullConfig(getFullConfig)
    , pool_(pool)
{
}

std::optional<TailwindResult> TailwindOperation::result() const
{
    std::lock_guard lock(mutex_);
    return result_;
}

void TailwindOperation::setResult(TailwindResult result)
{
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
}

Platform::Task<void> TailwindOperation::run(std::shared_ptr<TailwindOperation> operation, std::shared_ptr<TailwindPool> poolHandle)
{
    TailwindPool& pool = *poolHandle;
    std::shared_ptr<TailwindJS> context;
    try {
        context = co_await pool.acquire(TailwindVersion::v3);
    } catch (const std::exception& error) {
        Platform::printLine(std::string("Tailwind operation: no script context: ") + error.what());
        operation->finish();
        co_return;
    }
    std::optional<std::string> text = operation->config.encodedText();
    if (!text) {
        // The context was borrowed before the encoding was tried, so this early exit has to hand
        // it back itself; the completion that normally does so is never created.
        pool.checkIn(std::move(context));
        operation->finish();
        co_return;
    }
    // The completion holds the operation until it is finished: an operation dropped unfinished would keep its
    // queue slot and its waiters for ever.
    auto request = std::make_shared<TailwindRequest>(std::move(*text), "", operation->tailwindCSS, operation->content, true,
        operation->screens,
        [operation, poolHandle, context](std::optional<std::string> output, std::optional<std::string> errorDescription) {
            // The result is stored before finish(), so a waiter that wakes up finds it. With
            // neither output nor error text nothing is stored, and result() stays empty.
            if (output)
                operation->setResult(TailwindResult { std::move(output), nullptr });
            else if (errorDescription)
                operation->setResult(
                    TailwindResult { std::nullopt, std::make_exception_ptr(TailwindError::parsingError(std::move(*errorDescription))) });
            operation->finish();
            // The task holds its own references to pool and context, so both outlive the
            // completion, and finish() does not wait for the check-in.
            Platform::ThreadPool::shared().execute([poolHandle, context] { poolHandle->checkIn(context); });
        });
    context->process(std::move(request));
}

void TailwindOperation::execute()
{
    auto self = std::static_pointer_cast<TailwindOperation>(shared_from_this());
    // A null pool_ selects the shared pool. Passing shared_from_this() makes the coroutine a
    // co-owner, so the pool cannot go away while the context is out.
    TailwindPool& pool = pool_ ? *pool_ : TailwindPool::shared();
    (void)Platform::spawn(run(std::move(self), pool.shared_from_this()));
}

// Blocks the calling thread until the operation has finished. An empty return covers a refused
// call, an operation without a result and a script error, whose text is not passed on.
std::optional<std::string> TailwindOperationResolver::resolvedConfig(const Tailwind::Config& config)
{
    Platform::OperationQueue& queue = TNZelvoExtensions::transpileQueue();
    if (queue.isCurrent()) {
        Platform::printLine("Base configuration not applied: it cannot be resolved from work on the transpile queue, which "
                            "would wait for itself");
        return std::nullopt;
    }
    auto operation = std::make_shared<TailwindOperation>(config, TailwindScreens {}, "", "", true, pool_);
    queue.addOperation(operation);
    operation->waitUntilFinished();
    std::optional<TailwindResult> result = operation->result();
    if (!result || !result->output)
        return std::nullopt;
    return std::move(result->output);
}

}
