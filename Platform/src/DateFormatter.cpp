/*
 * Formats and parses dates through an ICU SimpleDateFormat, made either from an explicit pattern
 * or from a pair of styles. Both constructors check the locale, build the formatter and then give
 * it a time zone, throwing std::invalid_argument when a step fails. Formatting and parsing share
 * that one formatter under a mutex. The static functions read or replace ICU's process-wide
 * default locale and time zone.
 */
#include "Platform/DateFormatter.h"

#include <climits>
#include <mutex>
#include <stdexcept>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace Platform {

namespace {

// ICU's UDate counts milliseconds since 1970, while Date is exchanged here in seconds.
constexpr double millisecondsPerSecond = 1000.0;

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::none: return icu::DateFormat::kNone;
    case DateFormatter::Style::short_: return icu::DateFormat::kShort;
    case DateFormatter::Style::medium: return icu::DateFormat::kMedium;
    case DateFormatter::Style::long_: return icu::DateFormat::kLong;
    case DateFormatter::Style::full: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

}

struct DateFormatter::Implementation {
    // ICU formatters keep a working calendar: one call at a time.
    std::mutex mutex;
    std::unique_ptr<icu::SimpleDateFormat> formatter;
};

namespace {

// Sets the zone (the current one when absent) and strict reading; returns the zone's identifier.
std::string configure(icu::SimpleDateFormat& formatter, std::optional<std::string_view> timeZone)
{
    std::unique_ptr<icu::TimeZone> zone;
    if (timeZone) {
        zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(icu::StringPiece(timeZone->data(), int32_t(timeZone->size())))));
        // ICU answers an unrecognized identifier with its "unknown" zone rather than null, so both
        // are checked. Without this a misspelled name would quietly format in GMT.
        if (!zone || *zone == icu::TimeZone::getUnknown())
            throw std::invalid_argument("unknown time zone \"" + std::string(*timeZone) + "\"");
    } else {
        // This is a copy of the default at this moment; a later setCurrentTimeZone does not reach
        // formatters already configured.
        zone.reset(icu::TimeZone::createDefault());
    }
    icu::UnicodeString zoneID;
    // The identifier must be read before release() hands the zone to the formatter, as zone is
    // null afterwards.
    std::string identifier = utf8(zone->getID(zoneID));
    formatter.adoptTimeZone(zone.release());
    // Lenient parsing would roll impossible dates over, such as 30 February into March; strict
    // parsing refuses them.
    formatter.setLenient(false);
    return identifier;
}

}

DateFormatter::DateFormatter(std::string_view localeIdentifier, std::string_view dateFormat, std::optional<std::string_view> timeZone)
    : localeIdentifier_(localeIdentifier)
    , dateFormat_(dateFormat)
    , implementation_(std::make_unique<Implementation>())
{
    icu::Locale locale(localeIdentifier_.c_str());
    if (locale.isBogus())
        throw std::invalid_argument("unknown locale \"" + localeIdentifier_ + "\"");
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(dateFormat_), locale, status);
    if (U_FAILURE(status))
        throw std::invalid_argument("invalid date format \"" + dateFormat_ + "\": " + u_errorName(status));
    // Runs while the formatter is still held locally, so an unknown zone throws and the unique_ptr
    // frees it.
    timeZone_ = configure(*formatter, timeZone);
    implementation_->formatter = std::move(formatter);
}

DateFormatter::DateFormatter(std::string_view localeIdentifier, Style dateStyle, Style timeStyle, std::optional<std::string_view> timeZone)
    : localeIdentifier_(localeIdentifier)
    , implementation_(std::make_unique<Implementation>())
{
    icu::Locale locale(localeIdentifier_.c_str());
    if (locale.isBogus())
        throw std::invalid_argument("unknown locale \"" + localeIdentifier_ + "\"");
    std::unique_ptr<icu::SimpleDateFormat> formatter;
    UErrorCode status = U_ZERO_ERROR;
    if (dateStyle == Style::none && timeStyle == Style::none) {
        // ICU has no formatter for "neither part"; an empty pattern formats every date as the empty text.
        formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), locale, status);
    } else {
        std::unique_ptr<icu::DateFormat> styled(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
        // The pattern and the strict setup need a SimpleDateFormat. If ICU returns null or another
        // class, formatter stays empty and the check below throws.
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get())) {
            // Ownership passes from styled to formatter; without the release both would delete the
            // same object.
            styled.release();
            formatter.reset(simple);
        }
    }
    if (U_FAILURE(status) || !formatter)
        throw std::invalid_argument("no date styles for locale \"" + localeIdentifier_ + "\"");
    icu::UnicodeString pattern;
    // Keeps the pattern ICU chose for the styles and locale, so dateFormat_ is filled whichever
    // constructor ran.
    dateFormat_ = utf8(formatter->toPattern(pattern));
    timeZone_ = configure(*formatter, timeZone);
    implementation_->formatter = std::move(formatter);
}

std::string DateFormatter::currentLocaleIdentifier()
{
    return icu::Locale::getDefault().getName();
}

void DateFormatter::setCurrentLocale(std::string_view identifier)
{
    // The view need not end in NUL, so it is copied into a string before ICU reads it as a C
    // string.
    icu::Locale locale(std::string(identifier).c_str());
    if (locale.isBogus())
        throw std::invalid_argument("unknown locale \"" + std::string(identifier) + "\"");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(locale, status);
    if (U_FAILURE(status))
        throw std::invalid_argument("cannot use locale \"" + std::string(identifier) + "\": " + u_errorName(status));
}

void DateFormatter::setCurrentTimeZone(std::string_view identifier)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(icu::StringPiece(identifier.data(), int32_t(identifier.size())))));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        throw std::invalid_argument("unknown time zone \"" + std::string(identifier) + "\"");
    // ICU takes ownership of the zone and uses it as the default for the whole process.
    icu::TimeZone::adoptDefault(zone.release());
}

std::string DateFormatter::currentTimeZoneIdentifier()
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString zoneID;
    return utf8(zone->getID(zoneID));
}


// Defined here, where Implementation is a complete type and can be deleted.
DateFormatter::~DateFormatter() = default;

std::string DateFormatter::string(Date date) const
{
    UDate milliseconds = date.timeIntervalSince1970() * millisecondsPerSecond;
    icu::UnicodeString text;
    // format() writes to the formatter's calendar, so even this const method needs the lock; the
    // conversion of date and the result text are local.
    std::lock_guard lock(implementation_->mutex);
    implementation_->formatter->format(milliseconds, text);
    return utf8(text);
}

std::optional<Date> DateFormatter::date(std::string_view text) const
{
    // ICU lengths are 32-bit signed, so a longer text would be cut or turned negative by the cast
    // below.
    if (text.size() > INT32_MAX)
        return std::nullopt;
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::ParsePosition position(0);
    std::lock_guard lock(implementation_->mutex);
    UDate milliseconds = implementation_->formatter->parse(input, position);
    // The whole text must match. On failure parse() returns 0, which is also a valid date, so the
    // error index decides; the second test refuses leftovers, as in "2024-01-05x" read with
    // "yyyy-MM-dd", where parsing stops at 10 of 11.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return Date::fromUnixTime(milliseconds / millisecondsPerSecond);
}

}
