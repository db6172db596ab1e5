#pragma once

#include <chrono>
#include <string>

// The client's own clock: signing dates and credential expiry read it, and tests move it.
namespace QZCloudLink::detail::Clock {

std::chrono::system_clock::time_point now();
/// Moves the clock by `offset` from the system's time (tests only).
void setOffset(std::chrono::system_clock::duration offset);
/// "YYYYMMDDTHHMMSSZ" in UTC.
std::string amzDate(std::chrono::system_clock::time_point time);

}
