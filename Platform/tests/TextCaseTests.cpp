/*
 * Checks that UTF-8 text is lowercased by Unicode rules, including those that look at neighbouring
 * letters, with each row giving the exact bytes expected.
 */
#include <Platform/TextCase.h>

#include <gtest/gtest.h>

TEST(TextCase, LowercasesUnderUnicodeRulesWithoutALocale)
{
    struct Row {
        const char* description;
        std::string text;
        std::string expected;
    };
    const Row rows[] = {
        { "ASCII", "Blog Posts 2", "blog posts 2" },
        { "Latin with umlaut", "\xC3\x84RGER", "\xC3\xA4rger" },
        { "Greek final sigma by context", "\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82" },
        { "dotted capital I keeps its dot, as outside a Turkish locale", "\xC4\xB0", "i\xCC\x87" },
        { "empty", "", "" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(Platform::lowercased(row.text), row.expected) << row.description;
}
