#pragma once

#include <Platform/MainExecutor.h>

#include <cassert>
#include <functional>

namespace TNZelvoInspector {

/// Runs `job` on the main executor, or at once when the host has installed none (a command-line host).
inline void deliverOnMain(std::function<void()> job)
{
    if (auto main = Platform::installedMainExecutor())
        main->execute(std::move(job));
    else
        job();
}

/// Models live on the main thread: once a host has installed its executor, their callbacks run there.
inline void assertOnMainThread()
{
    assert((!Platform::installedMainExecutor() || Platform::isMainThread()) && "inspector models are used on the main thread");
}

}
