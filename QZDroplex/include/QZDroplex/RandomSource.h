#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

namespace QZDroplex {

/// Uniform random numbers for the game's blocks and sprite squares. Safe from any thread.
class RandomSource {
public:
    /// Seeded from the system's random device.
    RandomSource();
    /// The same sequence for the same seed (tests).
    explicit RandomSource(std::uint64_t seed);

    /// A whole number from 0 to n - 1, each equally likely; 0 when n < 1.
    int below(int n);
    /// A number in [low, high).
    double uniform(double low, double high);

    /// The process-wide source the game uses unless given another.
    static std::shared_ptr<RandomSource> system();

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

}
