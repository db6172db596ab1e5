/*
 * Tests the text functions that decide whether a page gets a color-scheme meta tag. One detects a
 * tag already present in HTML, one builds the tag from two flags and the page's fragments, and one
 * recognises a template that equals the current default with its placeholders taken out. They are
 * called without an instance, and each result depends only on the arguments.
 */
#include <TNTailwind/PublishedColorScheme.h>

#include <gtest/gtest.h>

using TNTailwind::PublishedColorScheme;

TEST(PublishedColorScheme, RecognisesADeclaredColorScheme)
{
    struct Row {
        std::string description;
        std::string html;
        bool declares;
    };
    // Tag and attribute names match in any case, quotes are optional and blanks may surround the
    // equals sign. An unquoted value has to end at a blank, a slash or the closing bracket, so
    // "color-schemes" does not pass as "color-scheme".
    const Row rows[] = {
        { "double quotes", R"(<meta name="color-scheme" content="dark">)", true },
        { "upper case, single quotes", R"(<META NAME='color-scheme' CONTENT='dark'>)", true },
        { "unquoted, then a blank", R"(<meta name=color-scheme content=dark>)", true },
        { "unquoted, then the end", R"(<meta name=color-scheme>)", true },
        { "unquoted, then a slash", R"(<meta name=color-scheme/>)", true },
        { "unquoted, then a letter", R"(<meta name=color-schemes content=dark>)", false },
        { "name after other attributes", R"(<meta content="dark" name = "color-scheme">)", true },
        { "property instead of name", R"(<meta property="color-scheme" content="dark">)", false },
        { "a data attribute ending in a hyphen before name", R"(<meta data-x-name="color-scheme">)", true },
        { "another meta tag", R"(<meta name="viewport" content="width=device-width">)", false },
        { "in a comment", "<!-- <meta name=\"color-scheme\" content=\"dark\"> -->", false },
        { "in a script over several lines", "<script>\nlet t = '<meta name=\"color-scheme\">';\n</script>", false },
        { "in a style over several lines", "<STYLE>\n/* <meta name=\"color-scheme\"> */\n</STYLE>", false },
        { "after a comment", "<!-- note -->\n<meta name=\"color-scheme\" content=\"dark\">", true },
        { "empty", "", false },
    };
    // Tags inside comments, scripts and styles do not count, even when these span several lines,
    // but a tag that follows a closed comment does.
    for (const auto& row : rows)
        EXPECT_EQ(PublishedColorScheme::containsColorSchemeMeta(row.html), row.declares) << row.description;
}

TEST(PublishedColorScheme, MetaTag)
{
    // The result brings its own line break and indentation, so an empty result adds no blank line
    // where it is inserted.
    const std::string lightDark = "\n    <meta name=\"color-scheme\" content=\"light dark\">";
    const std::string lightOnly = "\n    <meta name=\"color-scheme\" content=\"light only\">";
    // The tag is in the second fragment, so looking at the first alone would miss it. In the other
    // list it is commented out and must not suppress anything.
    const std::vector<std::string> declaring { "<title>x</title>", "<meta name='color-scheme' content='dark'>" };
    const std::vector<std::string> plain { "<title>x</title>", "<!-- <meta name='color-scheme'> -->" };
    struct Row {
        bool allowDarkMode;
        bool keepLightAppearance;
        std::vector<std::string> fragments;
        std::string expected;
    };
    // The order of the decisions: a tag declared in a fragment wins and gives nothing, then
    // allowDarkMode gives "light dark" even if keepLightAppearance is set too, then
    // keepLightAppearance gives "light only". With neither flag there is no tag.
    const Row rows[] = {
        { true, false, {}, lightDark },
        { true, true, plain, lightDark },
        { false, true, plain, lightOnly },
        { false, false, {}, "" },
        { true, true, declaring, "" },
        { false, true, declaring, "" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(PublishedColorScheme::metaTag(row.allowDarkMode, row.keepLightAppearance, row.fragments), row.expected)
            << row.allowDarkMode << row.keepLightAppearance << row.fragments.size();
}

TEST(PublishedColorScheme, UnchangedLegacyTemplate)
{
    // The placeholder occurs twice, so every occurrence has to be removed before the comparison
    // with the former text.
    const std::string current = "<head>{{page.colorScheme}}\n<title>{{page.title}}</title>{{page.colorScheme}}</head>";
    const std::string former = "<head>\n<title>{{page.title}}</title></head>";
    EXPECT_TRUE(PublishedColorScheme::isUnchangedLegacyTemplate(former, current));
    EXPECT_FALSE(PublishedColorScheme::isUnchangedLegacyTemplate("<head>\n<title>{{page.title}}</title> </head>", current)) << "one blank more";
    // A template that already has the placeholders is not a legacy one, even though it equals the
    // default.
    EXPECT_FALSE(PublishedColorScheme::isUnchangedLegacyTemplate(current, current));
    // Without a placeholder there is nothing to remove and the two texts would be trivially equal,
    // so this case has to be ruled out separately.
    EXPECT_FALSE(PublishedColorScheme::isUnchangedLegacyTemplate(former, former)) << "no placeholder in the current default";
}
