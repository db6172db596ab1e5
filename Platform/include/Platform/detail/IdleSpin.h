#pragma once

#include "Platform/FunctionRef.h"

#include <mutex>

namespace Platform::detail {

/// Tells threads watching in `spinUntilReady` that something they may wait for has changed: work was
/// posted to a pool, or a task finished. Cheap: one atomic increment.
void noteWorkPosted() noexcept;

/// Before sleeping on a condition variable, watches for `ready` for about 50 microseconds with `lock`
/// released. On virtual machines waking a sleeping thread costs tens of microseconds, far more than the
/// short jobs handed between pools, so a thread that is about to need the next job sees it without a wake.
/// At most half the processors watch at once (none on two or fewer); the others go straight to sleep.
/// `ready` is only called with `lock` held. Returns with `lock` held, giving `ready()`.
bool spinUntilReady(std::unique_lock<std::mutex>& lock, FunctionRef<bool()> ready);

/// How many idle workers of one pool may watch at once; the rest sleep.
inline constexpr int watchersPerPool = 2;

}
