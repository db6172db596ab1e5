#pragma once

namespace Platform {

/// The number of processors this process may run on (its affinity mask), at least 1.
int activeProcessorCount();

}
