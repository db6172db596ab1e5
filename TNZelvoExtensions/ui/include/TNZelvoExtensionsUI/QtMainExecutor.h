#pragma once

#include "Platform/Executor.h"

#include <memory>

namespace TNZelvoExtensionsUI {

/// The main executor on Qt's event loop: jobs queued from any thread run on the application object's
/// thread, in the order queued, when its event loop turns. Jobs still queued when the application object is
/// destroyed never run.
class QtMainExecutor final : public Platform::Executor {
public:
    /// Throws std::logic_error when no application object exists: the job would have nowhere to run.
    void execute(Job job) override;

    /// Makes a QtMainExecutor the process's main executor and marks the calling thread, which must be the
    /// application object's, as the main thread. Gives back the installed executor.
    static std::shared_ptr<QtMainExecutor> install();
};

}
