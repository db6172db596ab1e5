#pragma once

#include "TNZelvoILTranspiler/ProcessorPool.h"
#include "TNZelvoILTranspiler/TNCSSJS.h"
#include "TNZelvoILTranspiler/TNCSSOperation.h"

#include <memory>
#include <string>

namespace TNZelvoILTranspiler {

/// Runs the CSS processor script on a text.
class TNCSS {
public:
    /// Queues a CSS run on the transpile queue and returns its operation at once; never fails (failures
    /// travel in the result).
    static std::shared_ptr<TNCSSOperationResult> process(std::string source);
};

/// The process-wide pool of CSS hosts, made on first use with as many hosts as active processors. A host
/// that served TNCSSJS::maximumUseCount runs, or was stopped by the time limit, is replaced by a fresh
/// one when it returns.
ProcessorPool<TNCSSJS>& cssProcessorPool();

}
