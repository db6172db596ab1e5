#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace TNZelvoExtensions {

/// A diagnostic aid for finding leaked objects: callers count the live instances of their classes under
/// a type name, and a report prints every name whose count is not zero. Any thread may call it; the
/// operations run one at a time.
class InstanceCounter {
public:
    /// The process-wide counter, made on first use.
    static std::shared_ptr<InstanceCounter> shared();
    /// Replaces the process-wide counter.
    static void setShared(std::shared_ptr<InstanceCounter> counter);

    void incrementInstanceCount(const std::string& name);
    /// Counts may go below zero.
    void decrementInstanceCount(const std::string& name);

    /// Prints to standard output an empty line, the heading between two lines of 21 equals signs, one line
    /// "  <name> : <count>" per non-zero count ordered by the lower-cased name, and an empty line.
    void printInstanceCount();

private:
    std::mutex mutex_;
    std::map<std::string, std::int64_t> debugInstanceTypeCount_;
};

}
