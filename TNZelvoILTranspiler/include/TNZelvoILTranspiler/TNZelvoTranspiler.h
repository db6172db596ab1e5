#pragma once

#include "TNZelvoILTranspiler/AsyncProcessorPool.h"
#include "TNZelvoILTranspiler/ProcessorPool.h"
#include "TNZelvoILTranspiler/TNZelvoJS.h"
#include "TNZelvoILTranspiler/TNZelvoOperation.h"

#include <Platform/Task.h>

#include <memory>
#include <string>

namespace TNZelvoILTranspiler {

/// Turns template source text into a compiled template through the transpiler script.
class TNZelvoTranspiler {
public:
    /// Queues a transpile on the transpile queue and returns its operation at once; never fails (failures
    /// travel in the result).
    static std::shared_ptr<TNZelvoOperationResult> process(std::string source);
    /// Transpiles within the awaiting task, moved onto the shared transpile queue (within the limit its
    /// operations share), on the pool's hosts one run at a time; never throws. The awaiting task
    /// continues on its own executor.
    static Platform::Task<TNZelvoResult> asyncProcess(std::string source);

    /// The IL template of a script output; throws TNZelvoIL::TNTemplateError when it is not IL JSON.
    static TNZelvoIL::TNTemplate decode(const std::string& output);
};

/// The process-wide pools, each made on first use with as many hosts as active processors.
ProcessorPool<TNZelvoJS>& templateProcessorPool();
AsyncProcessorPool<TNZelvoJS>& asyncTemplateProcessorPool();

}
