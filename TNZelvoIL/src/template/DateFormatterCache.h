#pragma once

#include <Platform/DateFormatter.h>

#include <memory>
#include <string_view>

namespace TNZelvoIL {

/// Formatters of the current locale and time zone, made once per thread and kept for later calls with
/// the same locale, zone and pattern or styles. Absent when ICU rejects the pattern. The formatter must
/// not be kept past the thread's next request.
const Platform::DateFormatter* currentDateFormatter(std::string_view pattern);
const Platform::DateFormatter* currentDateFormatter(Platform::DateFormatter::Style dateStyle, Platform::DateFormatter::Style timeStyle);

/// "yyyy-MM-dd HH:mm:ss", the pattern in which dates of segment values are written and texts read.
inline constexpr std::string_view segmentDatePattern = "yyyy-MM-dd HH:mm:ss";

}
