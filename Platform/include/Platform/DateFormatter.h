#pragma once

#include "Platform/Date.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

/// Formats dates as text and reads them back with a fixed pattern (ICU date pattern syntax, such as
/// "yyyy-MM-dd HH:mm:ss"), a locale and a time zone, standing for the platform's date formatter.
/// Immutable once made; safe to use from any thread.
class DateFormatter {
public:
    /// The platform's four date and time styles, whose texts the locale decides. `short_` and `long_`
    /// carry an underscore: the plain words are reserved in C++.
    enum class Style { none, short_, medium, long_, full };

    /// `timeZone` is an Olson identifier ("UTC", "Europe/Zurich"); absent means the process's current zone.
    /// Throws std::invalid_argument for an unknown time zone, or a locale or pattern that ICU rejects.
    DateFormatter(std::string_view localeIdentifier, std::string_view dateFormat,
        std::optional<std::string_view> timeZone = std::nullopt);
    /// A formatter for the locale's date style and time style (a style of none leaves that part out; both
    /// none gives the empty text). Throws std::invalid_argument as above.
    DateFormatter(std::string_view localeIdentifier, Style dateStyle, Style timeStyle,
        std::optional<std::string_view> timeZone = std::nullopt);
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    /// The process's current locale (ICU's default, taken from the environment unless set) and the
    /// Olson identifier of its current time zone.
    static std::string currentLocaleIdentifier();
    static std::string currentTimeZoneIdentifier();
    /// Replace the current locale or time zone, as a host does from the user's settings; formatters made
    /// afterwards use them. Not safe while other threads make formatters. Throws std::invalid_argument
    /// for an unknown zone or a malformed locale identifier.
    static void setCurrentLocale(std::string_view identifier);
    static void setCurrentTimeZone(std::string_view identifier);

    const std::string& localeIdentifier() const { return localeIdentifier_; }
    /// The pattern in use; for a style formatter, the pattern that the locale gives its styles.
    const std::string& dateFormat() const { return dateFormat_; }
    /// The Olson identifier of the zone in use.
    const std::string& timeZone() const { return timeZone_; }

    std::string string(Date date) const;
    /// Absent when the whole text does not match the pattern.
    std::optional<Date> date(std::string_view text) const;

private:
    struct Implementation;

    std::string localeIdentifier_;
    std::string dateFormat_;
    std::string timeZone_;
    std::unique_ptr<Implementation> implementation_;
};

}
