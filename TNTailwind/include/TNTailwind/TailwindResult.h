#pragma once

#include <exception>
#include <optional>
#include <string>

namespace TNTailwind {

/// The engine's answer to one request.
struct TailwindResult {
    /// The CSS, or for a full-configuration request the resolved configuration as JSON; absent when the
    /// script delivered nothing.
    std::optional<std::string> output;
    /// An error that belongs to the result; process() never fills it (it throws instead).
    std::exception_ptr error;
};

}
