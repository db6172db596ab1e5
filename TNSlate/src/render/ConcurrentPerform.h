#pragma once

#include <cstddef>
#include <functional>

namespace TNSlate {

/// Runs `body` once for each index below `iterations`, in parallel on the shared thread pool, and returns
/// when all have run. The calling thread takes iterations too, so a caller that is itself a pool worker
/// cannot starve the loop. `body` must not throw.
void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body);

}
