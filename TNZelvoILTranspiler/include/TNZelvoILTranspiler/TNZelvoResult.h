#pragma once

#include <TNZelvoIL/TNTemplate.h>

#include <exception>
#include <optional>

namespace TNZelvoILTranspiler {

/// The outcome of one transpile: after it finished, exactly one of the two is present.
struct TNZelvoResult {
    std::optional<TNZelvoIL::TNTemplate> template_;
    /// TNZelvoError from the script, or TNZelvoIL::TNTemplateError when its output is not IL JSON.
    std::exception_ptr error;
};

}
