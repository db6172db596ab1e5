#pragma once

#include <Platform/Task.h>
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
// host), connections kept per network thread. The blocking transfer runs on the client's network threads;
// the awaiting task continues on its own executor.
namespace QZCloudLink::detail {

Platform::Executor& networkExecutor();

/// Off by default only in the benchmark that measures a new connection per call.
extern std::atomic<bool> reuseConnections;

template<typename T>
struct NetworkAwaiter {
    std::function<T()> work;
    std::variant<std::monostate, T, std::exception_ptr> result {};

    bool await_ready() noexcept { return false; }
    template<typename Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting)
    {
        Platform::Executor* back = Platform::contextOf(awaiting).executor;
        networkExecutor().execute([this, awaiting, back] {
            try {
                result.template emplace<1>(work());
            } catch (...) {
                result.template emplace<2>(std::current_exception());
            }
            back->resume(awaiting);
        });
    }
    T await_resume()
    {
        if (result.index() == 2)
            std::rethrow_exception(std::get<2>(result));
        return std::move(std::get<1>(result));
    }
};

/// Sends `request` (forced to https, no redirects) and gives the answer whatever its status. Throws
/// Platform::URLError.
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
