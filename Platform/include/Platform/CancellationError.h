#pragma once

#include <stdexcept>

namespace Platform {

/// Thrown by an awaitable operation that gave up because its task was cancelled.
class CancellationError : public std::runtime_error {
public:
    CancellationError()
        : std::runtime_error("The task was cancelled")
    {
    }
};

}
