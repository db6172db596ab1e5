/*
 * Turns template source into a decoded template by two routes with separate host pools. process()
 * queues an operation whose task borrows a host, while asyncProcess() moves the awaiting task onto
 * the same queue and uses the pool that runs one script at a time. Both pass the script's output
 * through decodeOutput() and carry failures as an exception_ptr in the result.
 */
#include "TNZelvoILTranspiler/TNZelvoTranspiler.h"

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>
#include <Platform/ProcessInfo.h>
#include <Platform/TaskHandle.h>
#include <TNZelvoExtensions/OperationQueueSettings.h>
#include <TNZelvoIL/TNTemplateError.h>

namespace TNZelvoILTranspiler {

ProcessorPool<TNZelvoJS>& templateProcessorPool()
{
    // Never destroyed: hosts go back to it from detached tasks, which may still run while the process exits.
    static auto* pool = new ProcessorPool<TNZelvoJS>();
    return *pool;
}

AsyncProcessorPool<TNZelvoJS>& asyncTemplateProcessorPool()
{
    // The pool's constructor asserts a count of at least 0, hence the clamp.
    static auto* pool = new AsyncProcessorPool<TNZelvoJS>(std::max(Platform::activeProcessorCount(), 0)); // as above
    return *pool;
}

TNZelvoIL::TNTemplate TNZelvoTranspiler::decode(const std::string& output)
{
    try {
        return Platform::JSONDecoder().decode<TNZelvoIL::TNTemplate>(std::string_view(output));
    } catch (const Platform::DecodingError& error) {
        throw TNZelvoIL::TNTemplateError::decodeError(error, output);
    }
}

namespace {

// Catches everything decode() throws, so exactly one of template and error is set.
TNZelvoResult decodeOutput(const std::string& output)
{
    TNZelvoResult result;
    try {
        result.template_ = TNZelvoTranspiler::decode(output);
    } catch (...) {
        result.error = std::current_exception();
    }
    return result;
}

Platform::Task<void> releaseHost(std::shared_ptr<TNZelvoJS> host)
{
    templateProcessorPool().pool().release(std::move(host));
    co_return;
}

}

std::shared_ptr<TNZelvoOperationResult> TNZelvoTranspiler::process(std::string source)
{
    auto operation = std::make_shared<TNZelvoOperation>(std::move(source));
    TNZelvoExtensions::transpileQueue().addOperation(operation);
    return operation;
}

Platform::Task<TNZelvoResult> TNZelvoTranspiler::asyncProcess(std::string source)
{
    // Runs on the transpile queue as an executor, so it shares the limit of the queue's operations.
    co_await Platform::resumeOn(TNZelvoExtensions::transpileQueue());
    std::string output;
    try {
        output = co_await asyncTemplateProcessorPool().process(std::move(source));
    } catch (...) {
        co_return TNZelvoResult { std::nullopt, std::current_exception() };
    }
    co_return decodeOutput(output);
}

TNZelvoOperation::TNZelvoOperation(std::string source)
    : source_(std::move(source))
{
}

// Gives a copy under the lock, since the transpiling task may write the result from another
// thread.
TNZelvoResult TNZelvoOperation::result() const
{
    std::lock_guard lock(mutex_);
    return result_;
}

namespace {

// `slot` and `mutex` are members of the operation; the shared pointer held by this coroutine keeps
// them alive until it ends.
Platform::Task<void> transpile(std::shared_ptr<TNZelvoOperation> operation, TNZelvoResult& slot, std::mutex& mutex)
{
    std::shared_ptr<TNZelvoJS> host = co_await templateProcessorPool().pool().acquire();
    // TNZelvoJS::run() doesn't reset the error itself: without this, one failed run would make the
    // next good run on the same host throw the old text.
    host->clearErrorDescription();
    TNZelvoResult result;
    try {
        result = decodeOutput(host->run(operation->source()));
    } catch (...) {
        result.error = std::current_exception();
    }
    {
        // The result is stored before finish(), so whoever waits for the operation finds it, and
        // the lock is released by then.
        std::lock_guard lock(mutex);
        slot = std::move(result);
    }
    operation->finish();
    // The host goes back only after the operation finished, in a task of its own.
    (void)Platform::spawn(releaseHost(std::move(host)));
}

}

void TNZelvoOperation::execute()
{
    // Needs an operation owned by a shared_ptr, as process() makes it. execute() only starts the
    // task; the operation ends when that task calls finish().
    auto self = std::static_pointer_cast<TNZelvoOperation>(shared_from_this());
    (void)Platform::spawn(transpile(self, result_, mutex_));
}

}
