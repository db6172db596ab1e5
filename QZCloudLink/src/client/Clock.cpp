#include "client/Clock.h"

#include <atomic>
#include <ctime>

namespace QZCloudLink::detail::Clock {

namespace {
std::atomic<std::chrono::system_clock::rep> offsetTicks { 0 };
}

std::chrono::system_clock::time_point now()
{
    return std::chrono::system_clock::now() + std::chrono::system_clock::duration(offsetTicks.load());
}

void setOffset(std::chrono::system_clock::duration offset) { offsetTicks.store(offset.count()); }

std::string amzDate(std::chrono::system_clock::time_point time)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[17];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

}
