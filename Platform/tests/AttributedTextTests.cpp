/*
 * Tests AttributedText as UTF-16 text plus a list of attribute runs. The runs must stay maximal,
 * meaning that neighbours with equal attributes are one run, whichever way the text was built: by
 * appending, restyling, taking substrings or passing all runs at once. Ranges are a start and a
 * length in UTF-16 units and are clamped to the text. Most tests reduce the result with the runs
 * helper to ranges and a flag for a font, while the conversion from UTF-8 is compared with ICU.
 */
#include "Platform/AttributedText.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <limits>
#include <string>

using Platform::AttributedText;

namespace {

AttributedText::Attributes bold()
{
    return { AttributedText::Font { "Sans", 12, AttributedText::boldTrait }, std::nullopt, std::nullopt };
}

// Keeps only whether a font is set, which is enough where bold() is the only styled set in use. A
// change in any other attribute does not show here.
std::vector<std::pair<AttributedText::Range, bool>> runs(const AttributedText& text, AttributedText::Range range)
{
    std::vector<std::pair<AttributedText::Range, bool>> found;
    text.enumerateAttributes(range, [&](const AttributedText::Attributes& attributes, AttributedText::Range part) {
        found.emplace_back(part, attributes.font.has_value());
    });
    return found;
}

using Runs = std::vector<std::pair<AttributedText::Range, bool>>;

}

TEST(AttributedText, CountsUTF16CodeUnits)
{
    // One unit for the letter, two for the emoji's surrogate pair and one for the invalid byte,
    // which becomes U+FFFD: four in all.
    AttributedText text("a\U0001F600\xFF");
    EXPECT_EQ(text.length(), 4u);
    EXPECT_EQ(text.characterAt(1), 0xD83D);
    // Index 4 is just past the end and reads as 0 instead of failing.
    EXPECT_EQ(text.characterAt(4), 0);
    EXPECT_EQ(text.utf8(), "a\U0001F600\uFFFD");
    // A cut through a surrogate pair reads as the replacement character.
    EXPECT_EQ(text.attributedSubstring({ 0, 2 }).utf8(), "a\uFFFD");
}

// The conversion widens blocks of ASCII without decoding: text around, inside and across those blocks must
// read as ICU's own conversion (with U+FFFD for what is no UTF-8) reads it.
TEST(AttributedText, UTF8ConversionAgreesWithICU)
{
    const std::string sixteen = "0123456789abcdef";
    // The inputs are placed around sixteen bytes. For instance, the four-byte character after 14
    // letters takes bytes 14 to 17 and so crosses the boundary at 16.
    const std::vector<std::pair<const char*, std::string>> cases {
        { "empty", "" },
        { "shorter than a block", "short" },
        { "exactly one block", sixteen },
        { "blocks and a tail", sixteen + sixteen + "tail" },
        { "four-byte character across a block end", sixteen.substr(0, 14) + "\U0001F600" + sixteen },
        { "two-byte character at a block start", sixteen + "\u00e9" + sixteen },
        { "stray continuation byte inside a block", "0123456\x80" + sixteen },
        { "truncated sequence at the end", sixteen + "\xE2\x82" },
        { "truncated sequence before ASCII", sixteen + "\xF0\x9F" + sixteen },
        { "overlong encoding", sixteen + "\xC0\xAF" + sixteen },
        { "NUL bytes", std::string(20, '\0') },
    };
    for (const auto& [description, text] : cases) {
        SCOPED_TRACE(description);
        // UTF-8 never gives more UTF-16 units than it has bytes, so this size always suffices; the
        // extra unit leaves room for ICU's terminator.
        std::u16string expected(text.size() + 1, u'\0');
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        // Passing the length explicitly, not -1, lets the NUL bytes count as text.
        u_strFromUTF8WithSub(expected.data(), static_cast<int32_t>(expected.size()), &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        // Drops the unused rest of the buffer, which would otherwise count in the comparison.
        expected.resize(static_cast<std::size_t>(length));
        EXPECT_EQ(Platform::utf16FromUTF8(text), expected);
    }
}

TEST(AttributedText, KeepsRunsMaximalAndCutsThemToRanges)
{
    AttributedText text("ab");
    text.append("cd", bold());
    text.append("e", bold());
    text.append("f");
    // The two bold appends, "cd" and "e", come out as one run of three.
    EXPECT_EQ(runs(text, { 0, 6 }), (Runs { { { 0, 2 }, false }, { { 2, 3 }, true }, { { 5, 1 }, false } }));
    EXPECT_EQ(runs(text, { 1, 3 }), (Runs { { { 1, 1 }, false }, { { 2, 2 }, true } }));
    // The range is cut to the text, and the bold run to its part inside the range: only "e" and
    // "f" remain.
    EXPECT_EQ(runs(text, { 4, 100 }), (Runs { { { 4, 1 }, true }, { { 5, 1 }, false } }));
    EXPECT_TRUE(runs(text, { 6, 1 }).empty());

    // Styling "b" makes it equal to the bold "cde" after it, so the two must join into one run
    // from 1 to 5.
    text.setAttributes(bold(), { 1, 1 });
    EXPECT_EQ(runs(text, { 0, 6 }), (Runs { { { 0, 1 }, false }, { { 1, 4 }, true }, { { 5, 1 }, false } }));
    text.setAttributes({}, { 0, 6 });
    EXPECT_EQ(runs(text, { 0, 6 }), (Runs { { { 0, 6 }, false } }));
    // Only one unit lies past index 5, so the length of 10 must style "f" and not make the text
    // longer.
    text.setAttributes(bold(), { 5, 10 });
    EXPECT_EQ(runs(text, { 0, 6 }), (Runs { { { 0, 5 }, false }, { { 5, 1 }, true } }));
    // A substring's runs count from its own start: the bold run at 5 becomes one at 1.
    EXPECT_EQ(text.attributedSubstring({ 4, 2 }), [] {
        AttributedText expected("e");
        expected.append("f", bold());
        return expected;
    }());
}

TEST(AttributedText, ClampsRangesThatRunPastTheEnd)
{
    AttributedText text("ab");
    text.append("cd", bold());
    constexpr std::size_t huge = std::numeric_limits<std::size_t>::max();
    // 1 + huge wraps around to 0, so an end computed by plain addition would make this range
    // empty.
    EXPECT_EQ(runs(text, { 1, huge }), (Runs { { { 1, 1 }, false }, { { 2, 2 }, true } }));
    EXPECT_TRUE(runs(text, { huge, huge }).empty());
    text.setAttributes({}, { 3, huge });
    EXPECT_EQ(runs(text, { 0, huge }), (Runs { { { 0, 2 }, false }, { { 2, 1 }, true }, { { 3, 1 }, false } }));
    // Source and target are the same object, so appending must not read runs that it is changing.
    // The plain "d" joins the plain "ab" of the second copy, giving the run of three at 3.
    text.append(text);
    EXPECT_EQ(text.utf8(), "abcdabcd");
    EXPECT_EQ(runs(text, { 0, huge }), (Runs { { { 0, 2 }, false }, { { 2, 1 }, true }, { { 3, 3 }, false }, { { 6, 1 }, true }, { { 7, 1 }, false } }));
}

TEST(AttributedText, SharedAttributesMergeAndCompareByValue)
{
    // Two separately made but equal attribute sets, a null one and a copied one: runs merge by value, and a text
    // built from shared sets equals one built from copies.
    auto first = std::make_shared<const AttributedText::Attributes>(bold());
    auto second = std::make_shared<const AttributedText::Attributes>(bold());
    AttributedText shared;
    // The two sets are different objects with equal contents, so merging "ab" and "cd" shows that
    // pointers alone do not decide.
    shared.append(u"ab", first);
    shared.append(u"cd", second);
    // A null set means no attributes, so "e" and the "f" with an empty set form one run.
    shared.append(u"e", nullptr);
    shared.append(u"f", AttributedText::Attributes {});
    shared.append(u"g", first);
    EXPECT_EQ(runs(shared, { 0, 7 }), (Runs { { { 0, 4 }, true }, { { 4, 2 }, false }, { { 6, 1 }, true } }));

    AttributedText copied("abcd", bold());
    copied.append("ef");
    copied.append("g", bold());
    EXPECT_EQ(shared, copied);
    // Starts inside the first run, at "d", so the cut run must also compare equal.
    EXPECT_EQ(shared.attributedSubstring({ 3, 4 }), copied.attributedSubstring({ 3, 4 }));
    // The characters stay the same; only the font of "g" goes, which must be enough to make the
    // texts differ.
    copied.setAttributes({}, { 6, 1 });
    EXPECT_NE(shared, copied);
}

TEST(AttributedText, TextGivenWithAllItsRunsAtOnce)
{
    auto first = std::make_shared<const AttributedText::Attributes>(bold());
    auto second = std::make_shared<const AttributedText::Attributes>(bold());
    using Spec = AttributedText::RunSpec;
    constexpr std::size_t huge = std::numeric_limits<std::size_t>::max();
    struct Case {
        const char* name;
        std::vector<Spec> specs;
        Runs expected;
    };
    // The text has seven units. In the first case the empty null run between two bold ones must
    // not split them, so 2 + 2 gives one run of four. In the second, 3 + huge would wrap around,
    // and the run is to be cut to the four units left.
    const Case cases[] = {
        { "equal neighbours merge, empty runs vanish", { { 2, first }, { 0, nullptr }, { 2, second }, { 1, nullptr }, { 2, first } },
            { { { 0, 4 }, true }, { { 4, 1 }, false }, { { 5, 2 }, true } } },
        { "a run past the end is cut, later ones dropped", { { 3, nullptr }, { huge, first }, { 5, nullptr } },
            { { { 0, 3 }, false }, { { 3, 4 }, true } } },
        { "text after the last run has no attributes", { { 2, first } }, { { { 0, 2 }, true }, { { 2, 5 }, false } } },
        { "no runs", {}, { { { 0, 7 }, false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttributedText text = AttributedText::withRuns(u"abcdefg", c.specs);
        EXPECT_EQ(text.utf8(), "abcdefg");
        EXPECT_EQ(runs(text, { 0, 7 }), c.expected);
    }
    AttributedText grown("ab", bold());
    grown.append("cdefg");
    EXPECT_EQ(AttributedText::withRuns(u"abcdefg", { { 2, first } }), grown);
    // A run given for an empty text has nothing to cover and must be dropped.
    EXPECT_TRUE(AttributedText::withRuns(u"", { { 2, first } }).string().empty());
}

TEST(AttributedText, TextGivenWithATableOfSetsAndIndexedRuns)
{
    using Shared = std::shared_ptr<const AttributedText::Attributes>;
    auto first = std::make_shared<const AttributedText::Attributes>(bold());
    auto twin = std::make_shared<const AttributedText::Attributes>(bold());
    auto plain = std::make_shared<const AttributedText::Attributes>();
    // Indexes 0 and 2 hold equal sets in separate objects, 1 is null and 3 is a set without
    // attributes, so equal indexes are not the only reason to merge.
    const std::vector<Shared> sets { first, nullptr, twin, plain };
    constexpr std::size_t huge = std::numeric_limits<std::size_t>::max();
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        Runs expected;
    };
    // In the second case index 9 lies past the four entries. It counts as no attributes and joins
    // the null and the empty set beside it: 1 + 1 + 1 gives the plain run of three.
    const Case cases[] = {
        { "equal sets at other indexes merge, empty runs vanish", { { 2, 0 }, { 0, 3 }, { 2, 2 }, { 1, 3 }, { 2, 0 } },
            { { { 0, 4 }, true }, { { 4, 1 }, false }, { { 5, 2 }, true } } },
        { "a null entry and an index past the table have no attributes, and merge with empty sets", { { 1, 1 }, { 1, 9 }, { 1, 3 }, { 4, 0 } },
            { { { 0, 3 }, false }, { { 3, 4 }, true } } },
        { "a run past the end is cut, later ones dropped", { { 3, 3 }, { huge, 0 }, { 5, 3 } }, { { { 0, 3 }, false }, { { 3, 4 }, true } } },
        { "text after the last run has no attributes", { { 2, 2 } }, { { { 0, 2 }, true }, { { 2, 5 }, false } } },
        { "no runs", {}, { { { 0, 7 }, false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttributedText text = AttributedText::withRuns(u"abcdefg", sets, c.runs);
        EXPECT_EQ(text.utf8(), "abcdefg");
        EXPECT_EQ(runs(text, { 0, 7 }), c.expected);
        // The same text as the run-by-run form gives.
        std::vector<AttributedText::RunSpec> specs;
        // Does by hand what the indexed form has to do itself: an index outside the table becomes
        // a null set.
        for (const auto& [length, index] : c.runs)
            specs.push_back({ length, index < sets.size() ? sets[index] : nullptr });
        EXPECT_EQ(text, AttributedText::withRuns(u"abcdefg", specs));
    }

    // Copies, substrings, appends and restyling keep each run's own attributes.
    AttributedText text = AttributedText::withRuns(u"abcdefg", sets, { { 1, 0 }, { 1, 3 }, { 1, 0 }, { 1, 3 }, { 3, 0 } });
    AttributedText copy = text;
    // The appended "bcd" brings its alternating runs along, moved to start at 7. Its first is
    // plain and follows a bold one, so nothing merges at the seam.
    copy.append(text.attributedSubstring({ 1, 3 }));
    EXPECT_EQ(runs(copy, { 0, 10 }), (Runs { { { 0, 1 }, true }, { { 1, 1 }, false }, { { 2, 1 }, true }, { { 3, 1 }, false }, { { 4, 3 }, true },
                                          { { 7, 1 }, false }, { { 8, 1 }, true }, { { 9, 1 }, false } }));
    copy.setAttributes({}, { 0, 10 });
    EXPECT_EQ(copy, AttributedText(std::u16string(u"abcdefgbcd"), AttributedText::Attributes {}));
    // The original must be unchanged after its copy was extended and cleared.
    EXPECT_EQ(runs(text, { 0, 7 }), (Runs { { { 0, 1 }, true }, { { 1, 1 }, false }, { { 2, 1 }, true }, { { 3, 1 }, false }, { { 4, 3 }, true } }));

    // Sets are told apart by value wherever they differ: a colour of -0 and one of 0 are one set, links that
    // differ only in their text two.
    auto withColor = [](double red, const char* link) {
        AttributedText::Attributes attributes;
        attributes.foregroundColor = Platform::ArchivedColor::rgb(red, 0.5, 0.25);
        attributes.link = std::string(link);
        return std::make_shared<const AttributedText::Attributes>(attributes);
    };
    // 0.0 and -0.0 compare equal but differ in their bits, so matching sets by raw bytes would
    // wrongly keep the first two apart. The third differs from the first only in its link.
    const std::vector<Shared> colored { withColor(0.0, "a"), withColor(-0.0, "a"), withColor(0.0, "b") };
    AttributedText mixed = AttributedText::withRuns(u"abc", colored, { { 1, 0 }, { 1, 1 }, { 1, 2 } });
    std::vector<std::pair<AttributedText::Range, AttributedText::Attributes>> seen;
    mixed.enumerateAttributes({ 0, 3 }, [&](const auto& attributes, auto range) { seen.emplace_back(range, attributes); });
    // Stops the test before the indexing below if the runs did not come out as two.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, (AttributedText::Range { 0, 2 }));
    EXPECT_EQ(seen[1].second, *colored[2]);
}
