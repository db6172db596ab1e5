#include "TNZelvoILTranspiler/TNCSS.h"

#include <Platform/TaskHandle.h>
#include <TNZelvoExtensions/OperationQueueSettings.h>

namespace TNZelvoILTranspiler {

ProcessorPool<TNCSSJS>& cssProcessorPool()
{
    // Never destroyed: hosts go back to it from detached tasks, which may still run while the process exits.
    static auto* pool = new ProcessorPool<TNCSSJS>();
    return *pool;
}

std::shared_ptr<TNCSSOperationResult> TNCSS::process(std::string source)
{
    auto operation = std::make_shared<TNCSSOperation>(std::move(source));
    TNZelvoExtensions::transpileQueue().addOperation(operation);
    return operation;
}

TNCSSOperation::TNCSSOperation(std::string source)
    : source_(std::move(source))
{
}

TNCSSResult TNCSSOperation::result() const
{
    std::lock_guard lock(mutex_);
    return result_;
}

namespace {

Platform::Task<void> returnHost(std::shared_ptr<TNCSSJS> host)
{
    // Checked after the run ended: a worn or stopped host gives way to a fresh one, and its context goes.
    if (host->needsReplacement())
        host = std::make_shared<TNCSSJS>();
    cssProcessorPool().pool().release(std::move(host));
    co_return;
}

Platform::Task<void> processCSS(std::shared_ptr<TNCSSOperation> operation, TNCSSResult& slot, std::mutex& mutex)
{
    std::shared_ptr<TNCSSJS> host = co_await cssProcessorPool().pool().acquire();
    TNCSSResult result;
    try {
        result.css = host->run(operation->source());
    } catch (...) {
        result.error = std::current_exception();
    }
    {
        std::lock_guard lock(mutex);
        slot = std::move(result);
    }
    operation->finish();
    (void)Platform::spawn(returnHost(std::move(host)));
}

}

void TNCSSOperation::execute()
{
    auto self = std::static_pointer_cast<TNCSSOperation>(shared_from_this());
    (void)Platform::spawn(processCSS(self, result_, mutex_));
}

}
