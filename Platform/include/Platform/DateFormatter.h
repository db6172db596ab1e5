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
    /// `timeZone` is an Olson identifier ("UTC", "Europe/Zurich"); absent means the process's current zone.
    /// Throws std::invalid_argument for an unknown time zone, or a locale or pattern that ICU rejects.
    DateFormatter(std::string_view localeIdentifier, std::string_view dateFormat,
        std::optional<std::string_view> timeZone = std::nullopt);
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    const std::string& localeIdentifier() const { return m_localeIdentifier; }
    const std::string& dateFormat() const { return m_dateFormat; }
    /// The Olson identifier of the zone in use.
    const std::string& timeZone() const { return m_timeZone; }

    std::string string(Date date) const;
    /// Absent when the whole text does not match the pattern.
    std::optional<Date> date(std::string_view text) const;

private:
    struct Implementation;
    std::string m_localeIdentifier;
    std::string m_dateFormat;
    std::string m_timeZone;
    std::unique_ptr<Implementation> m_implementation;
};

}
