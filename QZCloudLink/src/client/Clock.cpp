/*
 * Gives the system's time plus an adjustable offset, and writes times as UTC text. The offset is
 * atomic, so it may be moved while other threads read the clock.
 */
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
    // Signed calls come many a second: the text is laid out again only when the second changes.
    struct Last {
        // Needed because 0 is itself a valid second, the start of 1970.
        bool known = false;
        std::time_t seconds = 0;
        // Eight digits, T, six digits and Z make 16 characters, plus the closing null.
        char text[17] = {};
    };
    thread_local Last last;
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    if (!last.known || last.seconds != seconds) {
        std::tm parts {};
        gmtime_r(&seconds, &parts);
        std::strftime(last.text, sizeof last.text, "%Y%m%dT%H%M%SZ", &parts);
        last.known = true;
        last.seconds = seconds;
    }
    return last.text;
}

}
