#include "Platform/DateFormatter.h"

#include <climits>
#include <mutex>
#include <stdexcept>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace Platform {

namespace {

constexpr double millisecondsPerSecond = 1000.0;

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

}

struct DateFormatter::Implementation {
    // ICU formatters keep a working calendar: one call at a time.
    std::mutex mutex;
    std::unique_ptr<icu::SimpleDateFormat> formatter;
};

DateFormatter::DateFormatter(std::string_view localeIdentifier, std::string_view dateFormat, std::optional<std::string_view> timeZone)
    : m_localeIdentifier(localeIdentifier)
    , m_dateFormat(dateFormat)
    , m_implementation(std::make_unique<Implementation>())
{
    icu::Locale locale(m_localeIdentifier.c_str());
    if (locale.isBogus())
        throw std::invalid_argument("unknown locale \"" + m_localeIdentifier + "\"");
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(m_dateFormat), locale, status);
    if (U_FAILURE(status))
        throw std::invalid_argument("invalid date format \"" + m_dateFormat + "\": " + u_errorName(status));

    std::unique_ptr<icu::TimeZone> zone;
    if (timeZone) {
        zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(icu::StringPiece(timeZone->data(), int32_t(timeZone->size())))));
        if (!zone || *zone == icu::TimeZone::getUnknown())
            throw std::invalid_argument("unknown time zone \"" + std::string(*timeZone) + "\"");
    } else {
        zone.reset(icu::TimeZone::createDefault());
    }
    icu::UnicodeString zoneID;
    m_timeZone = utf8(zone->getID(zoneID));
    formatter->adoptTimeZone(zone.release());
    formatter->setLenient(false);
    m_implementation->formatter = std::move(formatter);
}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::string(Date date) const
{
    UDate milliseconds = date.timeIntervalSince1970() * millisecondsPerSecond;
    icu::UnicodeString text;
    std::lock_guard lock(m_implementation->mutex);
    m_implementation->formatter->format(milliseconds, text);
    return utf8(text);
}

std::optional<Date> DateFormatter::date(std::string_view text) const
{
    if (text.size() > INT32_MAX)
        return std::nullopt;
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::ParsePosition position(0);
    std::lock_guard lock(m_implementation->mutex);
    UDate milliseconds = m_implementation->formatter->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return Date::fromUnixTime(milliseconds / millisecondsPerSecond);
}

}
