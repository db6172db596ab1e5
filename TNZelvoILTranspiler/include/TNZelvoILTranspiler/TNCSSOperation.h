#pragma once

#include "TNZelvoILTranspiler/TNCSSResult.h"

#include <TNZelvoExtensions/AsyncOperation.h>

#include <mutex>
#include <string>

namespace TNZelvoILTranspiler {

/// An operation whose result is a CSS run: wait for it (waitUntilFinished), then read result().
class TNCSSOperationResult : public TNZelvoExtensions::AsyncOperation {
public:
    /// The CSS or the error; neither before the operation finished or when it was cancelled first.
    virtual TNCSSResult result() const = 0;
};

/// One CSS run on the transpile queue, on a host of cssProcessorPool().
class TNCSSOperation final : public TNCSSOperationResult {
public:
    explicit TNCSSOperation(std::string source);

    const std::string& source() const { return source_; }
    TNCSSResult result() const override;
    void execute() override;

private:
    std::string source_;
    mutable std::mutex mutex_;
    TNCSSResult result_;
};

}
