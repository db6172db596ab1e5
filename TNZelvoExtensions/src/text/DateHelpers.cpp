/*
 * Holds a shared date formatter, formats the time between two dates and numbers threads. The
 * formatter is created on first use and replaced under a mutex; callers receive a shared_ptr, so
 * the one they hold survives a replacement.
 */
#include "TNZelvoExtensions/DateHelpers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace TNZelvoExtensions {

namespace {

std::mutex formatterMutex;
std::shared_ptr<const Platform::DateFormatter> sharedFormatter;

}

std::shared_ptr<const Platform::DateFormatter> dateTimeFormat()
{
    std::lock_guard lock(formatterMutex);
    if (!sharedFormatter)
        sharedFormatter = std::make_shared<const Platform::DateFormatter>("en_US_POSIX", "yyyy-MM-dd HH:mm:ss");
    return sharedFormatter;
}

void setDateTimeFormat(std::shared_ptr<const Platform::DateFormatter> formatter)
{
    std::lock_guard lock(formatterMutex);
    // Storing null makes the next dateTimeFormat call build the default again.
    sharedFormatter = std::move(formatter);
}

std::string timeSince(Platform::Date receiver, Platform::Date date)
{
    double interval = std::trunc(receiver.timeIntervalSinceReferenceDate - date.timeIntervalSinceReferenceDate);
    // Far beyond any real interval; keeps the conversion below defined for infinities and NaN.
    constexpr double limit = 1e15;
    long long seconds = std::isnan(interval) ? 0 : static_cast<long long>(std::clamp(interval, -limit, limit));
    char text[64];
    // 3725 seconds give 01:02:05; hours are not wrapped into days, so 90000 give 25:00:00.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

long currentThreadNumber()
{
    static std::atomic<long> next { 1 };
    // Runs once per thread, so numbers follow the order of first calls, starting at 1.
    thread_local long number = next.fetch_add(1, std::memory_order_relaxed);
    return number;
}

}
