/*
 * Checks the function that applies a format operator to a segment value: date and time styles,
 * custom patterns and HTML encoding. The fixture pins locale and time zone before each test,
 * because the expected texts hold only for that pair. Most date rows format the same fixed
 * instant, so they differ only in the operator.
 */
#include "TNZelvoIL/DateFormatting.h"

#include "TNZelvoIL/FormatOperator.h"
#include "TNZelvoIL/TNSegmentValue.h"

#include "PinnedLocale.h"
#include "SegmentValuePrinter.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace TNZelvoIL;
using Kind = FormatOperator::Kind;
using Platform::Date;

namespace {

// 2024-03-05 14:07:09 in Zurich.
const Date zurichTime = Date::fromUnixTime(1709644029);

}

using FormatOperators = PinnedLocale;

TEST_F(FormatOperators, DateStylesInAPinnedLocale)
{
    struct Row {
        const char* description;
        FormatOperator format;
        TNSegmentValue value;
        std::string expected;
    };
    const std::string narrowSpace = "\u202F"; // CLDR puts a narrow no-break space before AM and PM
    // In a custom pattern the quoted T is copied as text. An empty pattern, or one whose only
    // letter has no meaning, gives an empty text and not an error. A text that holds a date and a
    // time is accepted in place of a date value.
    const Row rows[] {
        { "short date", FormatOperator::make(Kind::shortDate), zurichTime, "3/5/24" },
        { "medium date", FormatOperator::make(Kind::mediumDate), zurichTime, "Mar 5, 2024" },
        { "long date", FormatOperator::make(Kind::longDate), zurichTime, "March 5, 2024" },
        { "full date", FormatOperator::make(Kind::fullDate), zurichTime, "Tuesday, March 5, 2024" },
        { "short time", FormatOperator::make(Kind::shortTime), zurichTime, "2:07" + narrowSpace + "PM" },
        { "medium time", FormatOperator::make(Kind::mediumTime), zurichTime, "2:07:09" + narrowSpace + "PM" },
        { "long time", FormatOperator::make(Kind::longTime), zurichTime, "2:07:09" + narrowSpace + "PM GMT+1" },
        { "full time", FormatOperator::make(Kind::fullTime), zurichTime, "2:07:09" + narrowSpace + "PM Central European Standard Time" },
        { "custom pattern", FormatOperator::custom("yyyy-MM-dd'T'HH:mm"), zurichTime, "2024-03-05T14:07" },
        { "custom year of a date text", FormatOperator::custom("yyyy"), "2024-03-05 14:07:09", "2024" },
        { "empty custom pattern", FormatOperator::custom(""), zurichTime, "" },
        { "pattern letters without meaning", FormatOperator::custom("J"), zurichTime, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(formatDateValue(row.value, row.format), TNSegmentValue(row.expected));
    }
}

TEST_F(FormatOperators, FollowTheCurrentLocaleAndZone)
{
    // The same operator is used before and after each change, so a formatter kept from an earlier
    // call must not be used with an outdated locale or zone. The instant is 13:07 UTC, which at
    // UTC+14 is 03:07 on 6 March. The fixture pins both settings again before the next test.
    auto format = FormatOperator::make(Kind::shortDate);
    EXPECT_EQ(formatDateValue(zurichTime, format).stringValue(), "3/5/24");
    Platform::DateFormatter::setCurrentLocale("de_DE");
    EXPECT_EQ(formatDateValue(zurichTime, format).stringValue(), "05.03.24");
    Platform::DateFormatter::setCurrentTimeZone("Pacific/Kiritimati"); // UTC+14: already the next day
    EXPECT_EQ(formatDateValue(zurichTime, format).stringValue(), "06.03.24");
}

TEST_F(FormatOperators, ValuesThatAreNoDateFormatTheCurrentDate)
{
    auto year = FormatOperator::custom("yyyy-MM-dd");
    // A date without a time is among these values: it does not count as a date here and gives the
    // current day like the others.
    for (TNSegmentValue value : { TNSegmentValue(42), TNSegmentValue("not a date"), TNSegmentValue("2024-03-05"), TNSegmentValue(true) }) {
        SCOPED_TRACE(value.stringValue());
        // The current date is formatted before and after the call, since midnight may pass in
        // between. The result has to match one of the two.
        std::string before = formatDateValue(Date::now(), year).stringValue();
        std::string text = formatDateValue(value, year).stringValue();
        std::string after = formatDateValue(Date::now(), year).stringValue();
        EXPECT_TRUE(text == before || text == after) << text;
    }
}

TEST_F(FormatOperators, HTMLEncodingEscapesMarkupCharacters)
{
    struct Row {
        const char* description;
        Kind kind;
        TNSegmentValue value;
        TNSegmentValue expected;
    };
    // Text is encoded without checking whether it already was, so "&amp;" becomes "&amp;amp;" and
    // encoding twice changes the result. The attribute kind also replaces double and single
    // quotes. Values that are not text come back with their own kind, not as text.
    const Row rows[] {
        { "markup in text", Kind::encodeHTML, "<b>Tom & Jerry</b>", "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;" },
        { "quotes in an attribute", Kind::encodeHTMLAttribute, "say \"hi\" & 'bye'", "say &quot;hi&quot; &amp; &#39;bye&#39;" },
        { "an entity is encoded again", Kind::encodeHTML, "&amp;", "&amp;amp;" },
        { "text without markup stays as it is", Kind::encodeHTML, "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80" },
        { "a truth value keeps its kind", Kind::encodeHTMLAttribute, true, true },
        { "an integer keeps its kind", Kind::encodeHTML, 7, 7 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(formatDateValue(row.value, FormatOperator::make(row.kind)), row.expected);
    }
}

TEST_F(FormatOperators, ThreadsFormatWithTheirOwnFormatters)
{
    // One counter per thread, so they count without a lock, and the main thread checks the counts
    // after joining.
    std::vector<int> mismatches(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                // Switching the pattern on every pass makes a formatter left over from the
                // previous pass, or shared between threads, show up as a wrong text.
                auto custom = FormatOperator::custom(i % 2 ? "yyyy-MM-dd HH:mm:ss" : "yyyy");
                std::string text = formatDateValue(zurichTime, custom).stringValue();
                if (text != (i % 2 ? "2024-03-05 14:07:09" : "2024"))
                    ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}
