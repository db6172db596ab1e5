#pragma once

#include <Platform/Task.h>
#include <Platform/ThreadPool.h>
#include <Platform/URLError.h>
#include <Platform/URLLoader.h>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

// The client's HTTPS calls: https only, redirects never followed (they would carry credentials to another
// host), connections kept between calls. The blocking transfer runs on the awaiting task's pool worker when
// it has one (see NetworkAwaiter), else on the client's network threads; the task continues on its own executor.
namespace QZCloudLink::detail {

Platform::Executor& networkExecutor();

/// Off by default only in the benchmark that measures a new connection per call.
extern std::atomic<bool> reuseConnections;

/// Runs `work` (a blocking transfer) for the awaiting task. On a worker of the task's own pool it runs right
/// there, a spare thread taking jobs in its place meanwhile: the task goes on where it would anyway, without
/// two thread hand-offs per call. Elsewhere (the main executor, a serial one) it runs on a network thread and
/// the task resumes on its own executor.
template<typename T>
struct NetworkAwaiter {
    std::function<T()> work;
    std::variant<std::monostate, T, std::exception_ptr> result {};

    bool await_ready() noexcept { return false; }
    template<typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> awaiting)
    {
        Platform::Executor* back = Platform::contextOf(awaiting).executor;
        if (auto* pool = dynamic_cast<Platform::ThreadPool*>(back); pool && pool->isCurrent()) {
            pool->runBlocking([this] { run(); });
            return false;
        }
        networkExecutor().execute([this, awaiting, back] {
            run();
            back->resume(awaiting);
        });
        return true;
    }
    T await_resume()
    {
        if (result.index() == 2)
            std::rethrow_exception(std::get<2>(result));
        return std::move(std::get<1>(result));
    }

private:
    void run()
    {
        try {
            result.template emplace<1>(work());
        } catch (...) {
            result.template emplace<2>(std::current_exception());
        }
    }
};

/// Makes `request` one of the client's: https only, no redirects, a kept connection, no compression asked, the
/// answer's header fields not collected.
void prepare(Platform::URLRequest& request);

/// Sends `request` (prepared as above) and gives the answer whatever its status. Throws Platform::URLError.
Platform::Task<Platform::URLResponse> send(Platform::URLRequest request);

/// True when the error means that no answer arrived: refused, unreachable, timed out, cut off, TLS failed.
bool isNoAnswer(const Platform::URLError& error);

/// An error answer of an AWS JSON service: its status, "__type" (without a namespace prefix) and message.
class ServiceError : public std::runtime_error {
public:
    ServiceError(int status, std::optional<std::string> type, std::string message);
    int status() const { return status_; }
    /// Absent when the answer named no type (a body that is not JSON, a bare 500).
    const std::optional<std::string>& type() const { return type_; }
    const std::string& message() const { return message_; }

private:
    int status_;
    std::optional<std::string> type_;
    std::string message_;
};

/// The error a failed JSON 1.1 answer carries, read from its body.
ServiceError serviceError(int status, const Platform::Data& body);

/// Calls `target` ("AWSCognitoIdentityService.GetId") of the JSON 1.1 service at `endpoint` with `body`; gives
/// the answer's body. Throws ServiceError for an answer outside 200-299, Platform::URLError without answer.
Platform::Task<Platform::Data> callJSONService(std::string endpoint, std::string target, std::string body);

}
