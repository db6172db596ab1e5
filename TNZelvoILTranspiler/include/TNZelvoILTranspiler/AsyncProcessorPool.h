#pragma once

#include "TNZelvoILTranspiler/ProcessorProtocol.h"

#include <Platform/Task.h>
#include <TNZelvoExtensions/AsyncSemaphore.h>

#include <cassert>
#include <deque>
#include <memory>
#include <string>

namespace TNZelvoILTranspiler {

/// A pool of script hosts for tasks that run the script inside the pool: one run at a time, whatever the
/// number of hosts, which take turns (the one idle longest serves next).
template<Processor Host>
class AsyncProcessorPool {
public:
    /// Makes `count` hosts at once.
    explicit AsyncProcessorPool(int count)
        : semaphore_(count)
    {
        assert(count >= 0);
        for (int index = 0; index < count; ++index)
            processors_.push_back(std::make_unique<Host>());
    }

    /// Runs `source` on the next host and gives its output or rethrows its error. The host is back in
    /// the pool before the result is handed on.
    Platform::Task<std::string> process(std::string source)
    {
        co_await semaphore_.wait();
        co_await isolation_.wait(); // the pool's own turn: runs never overlap
        std::unique_ptr<Host> host = std::move(processors_.front());
        processors_.pop_front();
        clearError(*host);
        std::optional<std::string> output;
        std::exception_ptr failure;
        try {
            output = host->run(source);
        } catch (...) {
            failure = std::current_exception();
        }
        processors_.push_back(std::move(host));
        semaphore_.signal();
        isolation_.signal();
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*output);
    }

private:
    static void clearError(Host& host)
    {
        if constexpr (requires { host.clearErrorDescription(); })
            host.clearErrorDescription();
    }

    TNZelvoExtensions::AsyncSemaphore semaphore_;
    TNZelvoExtensions::AsyncSemaphore isolation_ { 1 };
    std::deque<std::unique_ptr<Host>> processors_;
};

}
