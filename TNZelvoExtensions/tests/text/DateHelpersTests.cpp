/*
 * Checks elapsed-time text, the shared date formatter and the numbers given to threads. The
 * formatter is state for the whole process: a test that replaces it must put the original back, or
 * later tests would format with the replacement.
 */
#include "TNZelvoExtensions/DateHelpers.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

using namespace TNZelvoExtensions;
using Platform::Date;

TEST(DateHelpers, TimeSinceWritesHoursMinutesSeconds)
{
    struct Row {
        double seconds;
        const char* text;
    };
    // Fractions are cut, so 59.9 gives 59. For negative spans each part carries its own sign:
    // -3725 is -1 hour, -2 minutes and -5 seconds.
    const Row rows[] = {
        { 0, "00:00:00" },
        { 3725, "01:02:05" },
        { 90000, "25:00:00" },
        { 360000, "100:00:00" },
        { 59.9, "00:00:59" },
        { -30, "00:00:-30" },
        { -3725, "-1:-2:-5" },
    };
    Date receiver { 700000000 };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        // The date lies row.seconds before the receiver, so a positive row means time has passed.
        Date date { receiver.timeIntervalSinceReferenceDate - row.seconds };
        EXPECT_EQ(timeSince(receiver, date), row.text);
    }
}

TEST(DateHelpers, DateTimeFormatUsesTheLocalZoneAndA24HourClock)
{
    // 2021-06-15 15:04:05 UTC; the expected text comes from the C library's view of the local zone.
    std::time_t unixTime = 1623769445;
    std::tm local {};
    localtime_r(&unixTime, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);

    auto formatter = dateTimeFormat();
    EXPECT_EQ(formatter->localeIdentifier(), "en_US_POSIX");
    EXPECT_EQ(formatter->dateFormat(), "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(formatter->string(Date::fromUnixTime(double(unixTime))), expected);
    // Compares pointers: repeated calls hand out the same formatter object.
    EXPECT_EQ(dateTimeFormat(), formatter);
}

TEST(DateHelpers, DateTimeFormatCanBeReplaced)
{
    auto original = dateTimeFormat();
    auto utc = std::make_shared<const Platform::DateFormatter>("en_US_POSIX", "yyyy-MM-dd HH:mm:ss", "UTC");
    setDateTimeFormat(utc);
    EXPECT_EQ(dateTimeFormat()->string(Date { 0 }), "2001-01-01 00:00:00");
    setDateTimeFormat(original);
    EXPECT_EQ(dateTimeFormat(), original);
}

TEST(DateHelpers, ThreadNumbersStayPerThreadAndDiffer)
{
    long mine = currentThreadNumber();
    EXPECT_EQ(currentThreadNumber(), mine);
    long first = 0, second = 0;
    // Each thread is joined before the next starts, so the second must get a new number even
    // though the first has already ended.
    std::thread([&] { first = currentThreadNumber(); }).join();
    std::thread([&] { second = currentThreadNumber(); }).join();
    EXPECT_NE(first, mine);
    EXPECT_NE(second, mine);
    EXPECT_NE(first, second);
}
