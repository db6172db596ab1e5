#pragma once

#include <compare>

namespace Platform {

/// A point in time as seconds since the reference date 2001-01-01 00:00:00 UTC.
struct Date {
    /// Seconds between the Unix epoch and the reference date.
    static constexpr double unixEpochOffset = 978307200.0;

    double timeIntervalSinceReferenceDate = 0;

    static Date now();
    static Date fromUnixTime(double seconds) { return Date { seconds - unixEpochOffset }; }
    double timeIntervalSince1970() const { return timeIntervalSinceReferenceDate + unixEpochOffset; }

    auto operator<=>(const Date&) const = default;
};

}
