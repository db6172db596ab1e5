/*
 * Draws random numbers from one engine behind a mutex, so that threads can share a source.
 */
#include "QZDroplex/RandomSource.h"

namespace QZDroplex {

RandomSource::RandomSource()
    : engine_(std::random_device {}())
{
}

RandomSource::RandomSource(std::uint64_t seed)
    : engine_(seed)
{
}

int RandomSource::below(int n)
{
    // The distribution needs a lower bound no greater than its upper one, so an empty range gives
    // 0.
    if (n < 1)
        return 0;
    std::lock_guard lock(mutex_);
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

double RandomSource::uniform(double low, double high)
{
    std::lock_guard lock(mutex_);
    return std::uniform_real_distribution<double>(low, high)(engine_);
}

std::shared_ptr<RandomSource> RandomSource::system()
{
    static auto source = std::make_shared<RandomSource>();
    return source;
}

}
