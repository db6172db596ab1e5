#pragma once

#include <exception>
#include <optional>
#include <string>

namespace TNZelvoILTranspiler {

/// The outcome of one CSS run: after it finished, exactly one of the two is present.
struct TNCSSResult {
    std::optional<std::string> css;
    /// A TNCSSError.
    std::exception_ptr error;
};

}
