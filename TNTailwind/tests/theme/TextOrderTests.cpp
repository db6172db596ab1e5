/*
 * Checks the comparison that orders names: by code points of the composed form, with no regard for
 * language, case or the value of numbers. A small table fixes single cases, and a larger run
 * compares a whole sort with one made by Python's unicodedata.
 */
#include "support/Python.h"

#include "theme/ItemNames.h"

#include <TNTailwind/ZelvoTheme.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using TNTailwind::detail::textOrderLess;

TEST(TextOrder, CodePointsOfTheComposedForms)
{
    struct Row {
        std::string a;
        std::string b;
        bool less;
    };
    // Capitals come before small letters, B being U+0042 and a U+0061, and digits compare one at a
    // time, so 10 precedes 9.
    const Row rows[] = {
        { "Blue", "amber", true },
        { "amber", "Blue", false },
        { "10", "9", true },
        { "0.5", "1", true },
        { "red", "redder", true },
        { "e\xCC\x81", "\xC3\xA9", false }, // é decomposed and composed are equal
        { "\xC3\xA9", "e\xCC\x81", false },
        { "e\xCC\x81", "f", false }, // é is U+00E9, after f
        { "z", "\xC3\xA9", true },
        { "same", "same", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(textOrderLess(row.a, row.b), row.less) << row.a << " < " << row.b;
}

TEST(TextOrder, AgreesWithPython)
{
    // 200 names from a mixed alphabet: cases, digits, blanks, composed and decomposed accents, a CJK letter.
    const std::vector<std::string> pieces { "a", "B", "b", "Z", "0", "9", "1", " ", "-", "\xC3\xA9", "e\xCC\x81", "\xC3\x85",
        "A\xCC\x8A", "\xE6\xBC\xA2", "\xC3\xBC", "u\xCC\x88" };
    // The seed is fixed and the numbers are reduced with %, so the same names come out on any
    // platform; a standard distribution could differ between libraries.
    std::mt19937 random(20260);
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        std::string name;
        int length = 1 + static_cast<int>(random() % 5);
        for (int j = 0; j < length; ++j)
            name += pieces[random() % pieces.size()];
        names.push_back(name);
    }
    auto sorted = names;
    // Both sorts must be stable. Composed and decomposed é are equal in order but differ in bytes,
    // so swapping such a pair would break the comparison at the end.
    std::stable_sort(sorted.begin(), sorted.end(), textOrderLess);

    std::string input;
    for (const auto& name : names)
        input += name + "\n";
    std::string expected;
    for (const auto& name : sorted)
        expected += name + "\n";
    // Newline separates the names and is not in the alphabet; [:-1] drops the empty piece after
    // the last one. Reading and writing bytes keeps Python from applying its own default encoding.
    auto output = TNTailwind::testing::runPython(R"(import sys, unicodedata
names = sys.stdin.buffer.read().decode('utf-8').split('\n')[:-1]
names.sort(key=lambda n: unicodedata.normalize('NFC', n))
sys.stdout.buffer.write(''.join(n + '\n' for n in names).encode('utf-8'))
)",
        input);
    EXPECT_EQ(output, expected);
}
