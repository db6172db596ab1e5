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
    EXPECT_EQ(zurich.string(date), "2021-06-15 17:04:05");
    EXPECT_EQ(zurich.timeZone(), "Europe/Zurich");
    EXPECT_EQ(utc.date("2021-06-15 15:04:05"), date);
    EXPECT_EQ(zurich.date("2021-06-15 17:04:05"), date);
}

TEST(DateFormatter, RejectsTextThatDoesNotMatchWhole)
{
    DateFormatter utc("en_US_POSIX", "yyyy-MM-dd HH:mm:ss", "UTC");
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
    std::vector<int> mismatches(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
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
