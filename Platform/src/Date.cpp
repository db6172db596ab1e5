/*
 * Reads the system clock as fractional seconds since the Unix epoch.
 */
#include "Platform/Date.h"

#include <chrono>

namespace Platform {

Date Date::now()
{
    using namespace std::chrono;
    auto sinceEpoch = duration<double>(system_clock::now().time_since_epoch()).count();
    return fromUnixTime(sinceEpoch);
}

}
