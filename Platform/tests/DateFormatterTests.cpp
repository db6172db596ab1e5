/*
 * Checks a formatter that turns dates into text and back, built from a locale with either a fixed
 * pattern or a pair of date and time styles. One known instant serves most tests, so the expected
 * texts differ just by zone, locale and style. Other tests cover rejected text and zones, use from
 * several threads, and the replaceable current locale and zone.
 */
#include "Platform/DateFormatter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

using Platform::Date;
using Platform::DateFormatter;

TEST(DateFormatter, FormatsAndReadsBackInItsZone)
{
    DateFormatter utc("en_US_POSIX", "yyyy-MM-dd HH:mm:ss", "UTC");
    DateFormatter zurich("en_US_POSIX", "yyyy-MM-dd HH:mm:ss", "Europe/Zurich");
    Date date = Date::fromUnixTime(1623769445); // 2021-06-15 15:04:05 UTC
    EXPECT_EQ(utc.string(date), "2021-06-15 15:04:05");
    // Zurich is two hours ahead of UTC in June, so the same instant reads 17:04:05. Reading that
    // text back must subtract the offset again.
    EXPECT_EQ(zurich.string(date), "2021-06-15 17:04:05");
    EXPECT_EQ(zurich.timeZone(), "Europe/Zurich");
    EXPECT_EQ(utc.date("2021-06-15 15:04:05"), date);
    EXPECT_EQ(zurich.date("2021-06-15 17:04:05"), date);
}

TEST(DateFormatter, RejectsTextThatDoesNotMatchWhole)
{
    DateFormatter utc("en_US_POSIX", "yyyy-MM-dd HH:mm:ss", "UTC");
    // Matching a prefix isn't enough, so both short and trailing text fail. Month 13 and hour 25
    // must be refused, not carried over into the next year or day.
    for (const char* text : { "", "2021-06-15", "2021-06-15 15:04:05 trailing", "2021-13-15 15:04:05", "2021-06-15 25:04:05" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(utc.date(text));
    }
}

TEST(DateFormatter, RejectsAnUnknownZone)
{
    EXPECT_THROW(DateFormatter("en_US_POSIX", "yyyy", "Nowhere/Atlantis"), std::invalid_argument);
}

TEST(DateFormatter, ServesManyThreadsAtOnce)
{
    DateFormatter utc("en_US_POSIX", "yyyy-MM-dd HH:mm:ss", "UTC");
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock. The formatter is the
    // one object they share.
    std::vector<int> mismatches(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The threads work on separate dates: 199 steps of 3601 make 716599, which stays
                // below the 1000000 between their starting values. The odd step also changes the
                // smaller fields from one date to the next.
                Date date { double(t * 1000000 + i * 3601) };
                if (utc.date(utc.string(date)) != date)
                    ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(DateFormatter, FormatsTheLocalesStyles)
{
    using Style = DateFormatter::Style;
    Date date = Date::fromUnixTime(1623769445); // 2021-06-15 15:04:05 UTC
    struct Row {
        const char* description;
        const char* locale;
        Style dateStyle;
        Style timeStyle;
        const char* expected;
    } rows[] = {
        { "short date", "en_US", Style::short_, Style::none, "6/15/21" },
        { "medium date", "en_US", Style::medium, Style::none, "Jun 15, 2021" },
        { "long date", "en_US", Style::long_, Style::none, "June 15, 2021" },
        { "full date", "en_US", Style::full, Style::none, "Tuesday, June 15, 2021" },
        { "short time", "en_GB", Style::none, Style::short_, "15:04" },
        { "medium time", "en_GB", Style::none, Style::medium, "15:04:05" },
        { "short date, other locale", "de_DE", Style::short_, Style::none, "15.06.21" },
        { "both parts", "de_DE", Style::medium, Style::short_, "15.06.2021, 15:04" },
        { "neither part", "en_US", Style::none, Style::none, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // The zone is passed in so that the expected text doesn't depend on the machine's setting.
        // Leaving out both parts gives an empty text, not an error.
        EXPECT_EQ(DateFormatter(row.locale, row.dateStyle, row.timeStyle, "UTC").string(date), row.expected);
    }
}

TEST(DateFormatter, CurrentLocaleAndZoneCanBeReplaced)
{
    DateFormatter::setCurrentLocale("de_DE");
    DateFormatter::setCurrentTimeZone("Asia/Tokyo");
    EXPECT_EQ(DateFormatter::currentLocaleIdentifier(), "de_DE");
    EXPECT_EQ(DateFormatter::currentTimeZoneIdentifier(), "Asia/Tokyo");
    // No zone is given here, so the formatter takes the current one. Tokyo is nine hours ahead of
    // UTC, which moves 15:04 to 00:04 on the next day.
    DateFormatter current(DateFormatter::currentLocaleIdentifier(), DateFormatter::Style::medium, DateFormatter::Style::short_);
    EXPECT_EQ(current.string(Date::fromUnixTime(1623769445)), "16.06.2021, 00:04");
    // A refused zone must leave the earlier one in force, which the next line checks.
    EXPECT_THROW(DateFormatter::setCurrentTimeZone("Nowhere/Atlantis"), std::invalid_argument);
    EXPECT_EQ(DateFormatter::currentTimeZoneIdentifier(), "Asia/Tokyo");
}
