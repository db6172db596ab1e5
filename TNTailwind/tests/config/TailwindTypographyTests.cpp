/*
 * Checks how typography styles become Tailwind class lists and CSS-like JSON blocks, starting from
 * styles whose values are already resolved. A style yields one class list for its text and one for
 * its links; the encoder wraps these in "@apply" rules under a selector for each tag and adds the
 * list rules. The tests follow that path from class lists to whole blocks, then cover list rules,
 * a style encoded alone and number texts.
 */
#include <Platform/JSONCoding.h>
#include <TNTailwind/TailwindConfig.h>

#include <gtest/gtest.h>

using namespace TNTailwind::Tailwind;
using Styles = Typography::Styles;
using Style = Styles::Style;

namespace {

std::string written(const Typography& typography)
{
    return Platform::JSONEncoder { Platform::OutputFormatting::escapedSlashes }.encodeToString(typography);
}

// Encodes the style as the body of a block named "article" and picks that one rule out, so the
// name and the selector here have to match what the encoder writes.
std::string blockOf(const Style& style)
{
    Styles styles;
    styles.name = "article";
    styles.body = style;
    Platform::JSON json = Platform::JSONEncoder().encodeToJSON(Typography { { styles } });
    return Platform::serializeJSON(json["article"]["css"][":not(blockquote) > p"]);
}

// As the builder resolves a style: an absent line height becomes 1.0.
Style resolved()
{
    Style style;
    style.lineHeight = 1.0;
    return style;
}

}

// Class order is fixed by slot, not by the order in which fields are set.
TEST(TailwindTypography, ClassListsOfAStyle)
{
    struct Row {
        const char* description;
        // Applied on top of resolved(), which is why a row that leaves the line height alone still
        // expects leading-[1.0].
        std::function<void(Style&)> set;
        std::string classNames;
        std::string linkClassNames;
    };
    // For links, an underline of false and one never set both give "no-underline". For text, a
    // false flag gives no class at all, the same as an absent one.
    const Row rows[] = {
        { "nothing but the line height", [](Style&) { }, "leading-[1.0]", "no-underline" },
        { "line height, letter spacing, weight", [](Style& s) { s.lineHeight = 1.5; s.letterSpacing = 0.05; s.fontWeight = 600; },
            "leading-[1.5] tracking-[0.05rem] font-[600.0]", "no-underline" },
        { "a tiny letter spacing", [](Style& s) { s.letterSpacing = 0.00001; }, "leading-[1.0] tracking-[1e-05rem]", "no-underline" },
        { "link underline false", [](Style& s) { s.linkUnderline = false; }, "leading-[1.0]", "no-underline" },
        { "link underline true, with colours", [](Style& s) { s.linkUnderline = true; s.linkTextColor = "blue-500"; s.linkTextColorDark = "blue-300"; },
            "leading-[1.0]", "underline text-blue-500 dark:text-blue-300" },
        { "a margin as built", [](Style& s) { s.margin = "mt-[16.0px] mb-[0.0px] ml-[0.0px] mr-[0.0px]"; },
            "leading-[1.0] mt-[16.0px] mb-[0.0px] ml-[0.0px] mr-[0.0px]", "no-underline" },
        { "all fourteen slots, in slot order",
            [](Style& s) {
                // Three of these slots share the "font-" prefix: the family gives font-body, bold
                // gives font-bold and the weight gives font-[350.0], which comes later, after the
                // background.
                s.fontFamily = "body"; s.fontSize = "lg"; s.bold = true; s.italic = true; s.underline = true; s.lineHeight = 2;
                s.letterSpacing = 0.1; s.textColor = "gray-900"; s.textColorDark = "gray-100"; s.backgroundColor = "white";
                s.fontWeight = 350; s.alignment = "center"; s.transform = "uppercase"; s.margin = "mt-4 mb-4 ml-4 mr-4";
            },
            "font-body text-lg font-bold italic underline leading-[2.0] tracking-[0.1rem] text-gray-900 dark:text-gray-100 bg-white font-[350.0] text-center uppercase mt-4 mb-4 ml-4 mr-4",
            "no-underline" },
        { "flags false give nothing", [](Style& s) { s.bold = false; s.italic = false; s.underline = false; }, "leading-[1.0]", "no-underline" },
    };
    for (const Row& row : rows) {
        Style style = resolved();
        row.set(style);
        std::optional<Style::Apply> apply = style.apply();
        // Asserted, because the next lines dereference the result.
        ASSERT_TRUE(apply) << row.description;
        EXPECT_EQ(apply->classNames, row.classNames) << row.description;
        EXPECT_EQ(apply->linkClassNames, row.linkClassNames) << row.description;
    }
    EXPECT_TRUE(Style {}.apply()) << "the link list always names its underline";
}

TEST(TailwindTypography, ExactBlockJSON)
{
    EXPECT_EQ(written(Typography {}), R"({"DEFAULT":""})");
    // The link rule is nested in the tag's own rule and repeats itself for hover and visited, so
    // even a style with nothing but a line height writes all three.
    EXPECT_EQ(blockOf(resolved()),
        R"({"@apply leading-[1.0]":{},"a":{"@apply no-underline":{},"&:hover":{"@apply no-underline":{}},"&:visited":{"@apply no-underline":{}}}})");

    Styles everyTag;
    everyTag.name = "My Style";
    // Goes through pointers to members, so all nine tags get the same style and none is left out
    // of the selector check below.
    for (auto tag : { &Styles::body, &Styles::h1, &Styles::h2, &Styles::h3, &Styles::h4, &Styles::h5, &Styles::h6, &Styles::quote, &Styles::code })
        everyTag.*tag = resolved();
    everyTag.listStyle = Styles::ListStyleConfig { "disc", "decimal", "outside" };
    // Copied before item spacing and indent are set, so those two belong to "article" alone and
    // "my-style" can show the output without them.
    Styles article = everyTag;
    article.name = "article";
    article.listStyle->itemSpacing = "mt-2 mb-2";
    article.listStyle->indent = "pl-6";
    Platform::JSON json = Platform::JSONEncoder().encodeToJSON(Typography { { everyTag, article } });

    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    // DEFAULT comes first, then the styles in the order given, with "My Style" turned into a
    // token.
    EXPECT_EQ(keys, (std::vector<std::string> { "DEFAULT", "my-style", "article" }));

    std::vector<std::string> selectors;
    for (const auto& [key, value] : json["my-style"]["css"].items())
        selectors.push_back(key);
    EXPECT_EQ(selectors, (std::vector<std::string> { ":not(blockquote) > p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote, blockquote p", "code", "ul", "ol" }))
        << "no li rule without item spacing";
    // The unordered rule uses the first list type and the ordered rule the second; the position is
    // common to both.
    EXPECT_EQ(Platform::serializeJSON(json["my-style"]["css"]["ul"]), R"({"@apply list-disc list-outside":{}})");
    EXPECT_EQ(Platform::serializeJSON(json["article"]["css"]["ol"]), R"({"@apply list-decimal list-outside pl-6":{}})");
    EXPECT_EQ(Platform::serializeJSON(json["article"]["css"]["li"]), R"({"@apply mt-2 mb-2":{}})");
}

// Both rules differ only in their first class. The rest follows in a fixed order: position, font
// family, text colour, dark text colour, indent.
TEST(TailwindTypography, ListRulesRepeatTheBodyClasses)
{
    Styles::ListStyleConfig list { "square", "upper-roman", "inside" };
    list.fontFamilyClass = "font-body";
    list.textColorClass = "text-gray-900";
    list.textColorDarkClass = "dark:text-gray-100";
    list.indent = "pl-[12.0px]";
    EXPECT_EQ(list.unorderedApply(), "list-square list-inside font-body text-gray-900 dark:text-gray-100 pl-[12.0px]");
    EXPECT_EQ(list.orderedApply(), "list-upper-roman list-inside font-body text-gray-900 dark:text-gray-100 pl-[12.0px]");
}

// Outside a typography a style is written field by field, not as class lists. Absent fields are
// left out, and the text can be read back to an equal style.
TEST(TailwindTypography, AStyleCodedOnItsOwnIsAPlainObject)
{
    Style style;
    style.fontSize = "lg";
    style.bold = true;
    style.lineHeight = 1.25;
    std::string text = Platform::JSONEncoder().encodeToString(style);
    EXPECT_EQ(text, R"({"fontSize":"lg","bold":true,"lineHeight":1.25})");
    EXPECT_EQ(Platform::JSONDecoder().decode<Style>(text), style);
}

// Whole numbers keep one decimal, and very small or very large values switch to an exponent:
// 0.00001 gives 1e-05 and 1e20 gives 1e+20.
TEST(TailwindTypography, NumberTexts)
{
    struct Row {
        double value;
        const char* text;
    };
    const Row rows[] = { { 1, "1.0" }, { 16, "16.0" }, { 600, "600.0" }, { 1.5, "1.5" }, { 0.05, "0.05" }, { 0.00001, "1e-05" }, { 1e20, "1e+20" } };
    for (const Row& row : rows)
        EXPECT_EQ(numberText(row.value), row.text) << row.value;
    // Widened to double, 0.1f is about 0.10000000149, so the shortest text has to be found at
    // float precision to give 0.1.
    EXPECT_EQ(numberText(0.1f), "0.1") << "floats read back as floats";
}
