#pragma once

#include "TNZelvoILTranspiler/TNZelvoResult.h"

#include <TNZelvoExtensions/AsyncOperation.h>

#include <mutex>
#include <string>

namespace TNZelvoILTranspiler {

/// An operation whose result is a transpile: wait for it (waitUntilFinished), then read result().
class TNZelvoOperationResult : public TNZelvoExtensions::AsyncOperation {
public:
    /// The template or the error; neither before the operation finished or when it was cancelled first.
    virtual TNZelvoResult result() const = 0;
};

/// One transpile on the transpile queue, run on a host of templateProcessorPool().
class TNZelvoOperation final : public TNZelvoOperationResult {
public:
    explicit TNZelvoOperation(std::string source);

    const std::string& source() const { return source_; }
    TNZelvoResult result() const override;
    void execute() override;

private:
    std::string source_;
    mutable std::mutex mutex_;
    TNZelvoResult result_;
};

}
