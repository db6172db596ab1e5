/*
 * Keeps a signed tally per name and prints the names whose tally is not zero. A process-wide
 * counter is made on first access and can be replaced at run time. One mutex guards which counter
 * is current and each counter's own mutex guards its tallies, so counting never waits for a
 * replacement.
 */
#include "TNZelvoExtensions/InstanceCounter.h"

#include <Platform/Diagnostics.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace TNZelvoExtensions {

namespace {

std::mutex sharedMutex;

std::shared_ptr<InstanceCounter>& sharedCounter()
{
    static std::shared_ptr<InstanceCounter> counter = std::make_shared<InstanceCounter>();
    return counter;
}

std::string lowercased(const std::string& text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

}

std::shared_ptr<InstanceCounter> InstanceCounter::shared()
{
    std::lock_guard lock(sharedMutex);
    return sharedCounter();
}

void InstanceCounter::setShared(std::shared_ptr<InstanceCounter> counter)
{
    std::lock_guard lock(sharedMutex);
    sharedCounter() = std::move(counter);
}

void InstanceCounter::incrementInstanceCount(const std::string& name)
{
    std::lock_guard lock(mutex_);
    ++debugInstanceTypeCount_[name];
}

void InstanceCounter::decrementInstanceCount(const std::string& name)
{
    std::lock_guard lock(mutex_);
    // A name not seen before starts at 0, so an unmatched decrement leaves -1, which the printout
    // lists as well.
    --debugInstanceTypeCount_[name];
}

void InstanceCounter::printInstanceCount()
{
    // The lock stays held while printing because the sorted list keeps pointers to the map's
    // entries.
    std::lock_guard lock(mutex_);
    // UTF-8 bytes compare in code-point order.
    std::vector<std::pair<std::string, const std::pair<const std::string, std::int64_t>*>> leaked;
    for (const auto& entry : debugInstanceTypeCount_) {
        if (entry.second != 0)
            leaked.emplace_back(lowercased(entry.first), &entry);
    }
    // Sorting on the lowercased key puts "apple" before "Banana"; names equal but for case keep
    // the map's order.
    std::stable_sort(leaked.begin(), leaked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const char* line : { "", "=====================", "Leaked instances", "=====================" })
        Platform::printLine(line);
    for (const auto& [key, entry] : leaked)
        Platform::printLine("  " + entry->first + " : " + std::to_string(entry->second));
    Platform::printLine("");
}

}
