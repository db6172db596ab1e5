#pragma once

#include <Platform/Date.h>
#include <Platform/DateFormatter.h>

#include <memory>
#include <string>

namespace TNZelvoExtensions {

/// The process-wide formatter: locale "en_US_POSIX", pattern "yyyy-MM-dd HH:mm:ss" (24-hour clock),
/// the process's current time zone. Made on first use; callers may replace it with setDateTimeFormat.
std::shared_ptr<const Platform::DateFormatter> dateTimeFormat();
void setDateTimeFormat(std::shared_ptr<const Platform::DateFormatter> formatter);

/// The time from `date` to `receiver` as "%02d:%02d:%02d" hours, minutes and seconds; hours run past 24
/// and each part turns negative when `date` is later (30 seconds later gives "00:00:-30").
/// Fractions of a second are dropped.
std::string timeSince(Platform::Date receiver, Platform::Date date);

/// A number for the calling thread that stays the same for its life; threads are numbered from 1
/// in the order they first ask, and a number is never handed out twice.
long currentThreadNumber();

}
