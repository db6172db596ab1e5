/*
 * Pins down the JSON form of a Tailwind configuration by itself, with no theme involved: the exact
 * text written, the rules for reading, and what survives a round trip. Hand-built Config values go
 * through the encoder and small JSON texts through the decoder, with everyField() as the shared
 * full example. Reading is not the exact reverse of writing: drop shadows and typography styles
 * are written but not read back, and a screen without a width can be written but not read.
 */
#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>
#include <Platform/TaskHandle.h>
#include <TNTailwind/TailwindConfig.h>

#include <gtest/gtest.h>

#include <TestSupport/Files.h>

#include <fstream>
#include <iterator>

using namespace TNTailwind::Tailwind;
using Theme = Config::Theme;

namespace {

// A failed encoding turns into a text that matches no expected value, so the row reports it with
// its description instead of throwing.
std::string written(const Config& config)
{
    return config.encodedText().value_or("(failed)");
}

// Refused input leaves here as a Platform::DecodingError, which the failure table below catches.
Config read(std::string_view text)
{
    return Platform::JSONDecoder().decode<Config>(text);
}

// Fills the main and the extend sections with different tokens, so an entry written to the wrong
// level changes the text. Any change here also needs a matching change in
// expected/every-field.json.
Config everyField()
{
    Config config;
    Theme& theme = config.theme;
    // A colour is either a set of shades or a single value; one entry of each form is included.
    theme.colors = TokenMap<Theme::Color> { { "brand", { std::nullopt, TokenMap<std::string> { { "DEFAULT", "#445566" }, { "500", "#112233" } } } },
        { "white", { "#ffffff", std::nullopt } } };
    theme.fontFamily = TokenMap<Theme::FontFamily> { { "body", { { "Inter", "sans-serif" } } } };
    // "base" is written as a pair with its line height, "sm" as a plain string because it has no
    // options.
    theme.fontSize = TokenMap<Theme::FontSize> { { "base", { "1.00rem", Theme::FontSize::Options { "1.50rem" } } }, { "sm", { "0.88rem", std::nullopt } } };
    theme.screens = TokenMap<Theme::Screen> { { "md", { "768px" } }, { "off", { std::nullopt } } };
    theme.spacing = TokenMap<std::string> { { "4", "1.00rem" } };
    theme.boxShadow = TokenMap<Theme::Shadow> { { "sm", { "0 1px 2px rgb(0 0 0 / 0.05)" } } };
    theme.dropShadow = TokenMap<std::vector<std::string>> { { "glow", { "0 0 2px #fff", "0 0 4px #000" } } };
    theme.textShadow = TokenMap<Theme::Shadow> { { "DEFAULT", { "0 1px 1px #000" } } };
    theme.borderWidth = TokenMap<std::string> { { "DEFAULT", "0.06rem" } };
    theme.borderRadius = TokenMap<std::string> { { "lg", "0.50rem" } };
    theme.typography = Typography {};
    theme.listStyleType = TokenMap<std::string> { { "disc", "disc" } };
    theme.extendColors = TokenMap<Theme::Color> { { "accent", { "#ff0000", std::nullopt } } };
    theme.extendScreens = TokenMap<Theme::Screen> { { "xl", { "1280px" } } };
    theme.extendSpacing = TokenMap<std::string> { { "gutter", "1.50rem" } };
    theme.extendFontFamily = TokenMap<Theme::FontFamily> { { "heading", { { "Georgia" } } } };
    // Options that exist but are empty still count: this is written as ["1.25rem",{}] and not as a
    // plain string.
    theme.extendFontSize = TokenMap<Theme::FontSize> { { "xl", { "1.25rem", Theme::FontSize::Options {} } } };
    theme.extendBoxShadow = TokenMap<Theme::Shadow> { { "card", { "0 4px 8px #0003" } } };
    theme.extendDropShadow = TokenMap<std::vector<std::string>> { { "soft", { "0 1px 1px #000" } } };
    theme.extendTextShadow = TokenMap<Theme::Shadow> { { "lg", { "0 2px 4px #000" } } };
    theme.extendBorderWidth = TokenMap<std::string> { { "3", "0.19rem" } };
    theme.extendBorderRadius = TokenMap<std::string> { { "card", "0.75rem" } };
    // Gives the typography one named block with only a body, so the stored text also covers a
    // nested style.
    Typography::Styles article;
    article.name = "article";
    article.body = Typography::Styles::Style {};
    article.body->lineHeight = 1.5;
    theme.extendTypography = Typography { { article } };
    config.darkMode = "class";
    config.legacyV3HoverOnTouch = true;
    return config;
}

using TestSupport::readFile;

}

// Small configurations show one writing rule each; the full one is compared with a stored file.
TEST(TailwindConfig, WritesTheExactText)
{
    struct Row {
        const char* description;
        Config config;
        std::string text;
    };
    Config withOptions;
    withOptions.theme.fontSize = TokenMap<Theme::FontSize> { { "base", { "1.00rem", Theme::FontSize::Options {} } } };
    Config withShadow;
    withShadow.theme.boxShadow = TokenMap<Theme::Shadow> { { "sm", { "0 1px 2px rgb(0 0 0 / 0.05)" } } };
    Config switches;
    switches.darkMode = "class";
    switches.legacyV3HoverOnTouch = true;
    // "open" has neither a value nor shades. It is skipped instead of being written as null, while
    // "set" shows that the section itself remains.
    Config openColour;
    openColour.theme.colors = TokenMap<Theme::Color> { { "open", {} }, { "set", { "#000000", std::nullopt } } };
    Config replaced;
    replaced.theme.spacing = TokenMap<std::string> { { "a", "1" }, { "b", "2" } };
    replaced.theme.spacing->set("a", "3");
    // The solidus row needs the delimiter j, because its text contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    const Row rows[] = {
        { "every field absent", Config {}, R"({"theme":{"extend":{}}})" },
        { "font size options without a line height", withOptions, R"({"theme":{"fontSize":{"base":["1.00rem",{}]},"extend":{}}})" },
        { "a solidus", withShadow, R"j({"theme":{"boxShadow":{"sm":"0 1px 2px rgb(0 0 0 \/ 0.05)"},"extend":{}}})j" },
        { "the switches", switches, R"({"theme":{"extend":{}},"darkMode":"class","legacyV3HoverOnTouch":true})" },
        { "a colour left open writes no entry", openColour, R"({"theme":{"colors":{"set":"#000000"},"extend":{}}})" },
        { "a token set again keeps its place", replaced, R"({"theme":{"spacing":{"a":"3","b":"2"},"extend":{}}})" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(written(row.config), row.text) << row.description;

    // The encoder ends without a line break and the stored file has one, hence the added newline.
    EXPECT_EQ(written(everyField()) + "\n", readFile(ZELVO_SOURCE_DIR "/TNTailwind/tests/config/expected/every-field.json"));
    // The asynchronous way of encoding must give the same text as the direct one.
    EXPECT_EQ(Platform::syncWait(everyField().encodedConfig()), written(everyField()));
}

// First come texts that are accepted, each with a check of the fields it sets, then texts that are
// refused, each with the path and kind of the error.
TEST(TailwindConfig, ReadsByItsRules)
{
    struct Row {
        const char* description;
        std::string text;
        std::function<void(const Config&)> check;
    };
    // Wraps a theme body into a whole document, so {"spacing":{}} becomes
    // {"theme":{"spacing":{}}}.
    auto theme = [](std::string body) { return R"({"theme":)" + body + "}"; };
    // The font family rows fix the order of steps: split at commas, drop empty pieces, then trim.
    // "a,,b" loses its middle piece, but in "a, ,b" the piece is a space, survives the drop and is
    // trimmed to an empty name. Trimming first would make both give the same result.
    const Row rows[] = {
        { "no extend", theme(R"({"spacing":{"1":"x"}})"), [](const Config& c) { EXPECT_FALSE(c.theme.extendSpacing); EXPECT_TRUE(c.theme.spacing); } },
        { "drop shadows at either level", theme(R"({"dropShadow":{"a":["x"]},"extend":{"dropShadow":{"b":["y"]}}})"),
            [](const Config& c) { EXPECT_FALSE(c.theme.dropShadow); EXPECT_FALSE(c.theme.extendDropShadow); } },
        { "font family with an empty middle name", theme(R"({"fontFamily":{"f":"a, ,b"}})"),
            [](const Config& c) { EXPECT_EQ(c.theme.fontFamily->find("f")->fonts, (std::vector<std::string> { "a", "", "b" })); } },
        { "font family with two commas", theme(R"({"fontFamily":{"f":"a,,b"}})"),
            [](const Config& c) { EXPECT_EQ(c.theme.fontFamily->find("f")->fonts, (std::vector<std::string> { "a", "b" })); } },
        { "a tab is trimmed, a line break is not", theme(R"({"fontFamily":{"f":"\ta\t,\nb"}})"),
            [](const Config& c) { EXPECT_EQ(c.theme.fontFamily->find("f")->fonts, (std::vector<std::string> { "a", "\nb" })); } },
        { "a screen that is a number", theme(R"({"screens":{"md":768}})"),
            [](const Config& c) { ASSERT_TRUE(c.theme.screens->find("md")); EXPECT_FALSE(c.theme.screens->find("md")->max); } },
        { "a colour object of strings", theme(R"({"colors":{"brand":{"500":"#112233","DEFAULT":"#000"}}})"),
            [](const Config& c) {
                // An object is read as shades and leaves the single value unset, even when it has
                // a DEFAULT entry.
                const Theme::Color* brand = c.theme.colors->find("brand");
                EXPECT_FALSE(brand->color);
                EXPECT_EQ(*brand->shades, (TokenMap<std::string> { { "500", "#112233" }, { "DEFAULT", "#000" } }));
            } },
        { "font sizes", theme(R"({"fontSize":{"a":"1rem","b":["1rem"],"c":["1rem",null],"d":["1rem",{"lineHeight":"2rem"}]}})"),
            [](const Config& c) {
                // A plain string, an array of one and a null second element all mean "no options",
                // so they compare equal; only an object in second place creates them.
                const auto& sizes = *c.theme.fontSize;
                EXPECT_EQ(*sizes.find("a"), (Theme::FontSize { "1rem", std::nullopt }));
                EXPECT_EQ(*sizes.find("b"), (Theme::FontSize { "1rem", std::nullopt }));
                EXPECT_EQ(*sizes.find("c"), (Theme::FontSize { "1rem", std::nullopt }));
                EXPECT_EQ(*sizes.find("d"), (Theme::FontSize { "1rem", Theme::FontSize::Options { "2rem" } }));
            } },
        { "unknown keys", R"({"theme":{"other":1,"extend":{"other":2}},"plugins":[]})", [](const Config& c) { EXPECT_EQ(c, Config {}); } },
        { "a typography", theme(R"({"typography":{"DEFAULT":"","article":{"css":{"h1":{}}}}})"),
            [](const Config& c) { EXPECT_TRUE(c.theme.typography->styles.empty()); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        row.check(read(row.text));
    }

    // The path is part of the expectation, because it tells a user which entry of the document was
    // refused.
    struct Failure {
        const char* description;
        std::string text;
        std::string path;
        Platform::DecodingError::Kind kind;
    };
    using Kind = Platform::DecodingError::Kind;
    // The kinds differ by cause: null where a value is needed is valueNotFound, a value of the
    // wrong type is typeMismatch, and a missing key is keyNotFound with the missing key as the
    // path. A null screen fails, although a numeric one is accepted above without a width.
    const Failure failures[] = {
        { "extend a string", theme(R"({"extend":"x"})"), "theme.extend", Kind::typeMismatch },
        { "a colour null", theme(R"({"colors":{"a":null}})"), "theme.colors.a", Kind::valueNotFound },
        { "a colour number", theme(R"({"colors":{"a":5}})"), "theme.colors.a", Kind::typeMismatch },
        { "a font size number", theme(R"({"fontSize":{"a":5}})"), "theme.fontSize.a", Kind::typeMismatch },
        { "no theme", R"({"darkMode":"class"})", "theme", Kind::keyNotFound },
        { "a screen null", theme(R"({"screens":{"md":null}})"), "theme.screens.md", Kind::valueNotFound },
    };
    for (const Failure& failure : failures) {
        try {
            read(failure.text);
            // Reached only if nothing was thrown; without it, a text wrongly accepted would pass
            // unnoticed.
            ADD_FAILURE() << failure.description << ": read";
        } catch (const Platform::DecodingError& error) {
            EXPECT_EQ(Platform::describe(error.codingPath()), failure.path) << failure.description << ": " << error.what();
            EXPECT_EQ(error.kind(), failure.kind) << failure.description << ": " << error.what();
        }
    }
}

TEST(TailwindConfig, WrittenAndReadBackIsEqualButForDropShadowsAndTypography)
{
    // A screen without a width writes null, which the reader refuses: a configuration built from a theme
    // never holds one.
    Config original = everyField();
    original.theme.screens = TokenMap<Theme::Screen> { { "md", { "768px" } } };
    Config back = read(written(original));
    // Starts as a copy of what was written and loses the drop shadows of both levels, the part the
    // reader leaves unset.
    Config expected = original;
    expected.theme.dropShadow.reset();
    expected.theme.extendDropShadow.reset();
    // The expected value still holds the "article" style and the one read back does not, so this
    // equality also depends on the comparison disregarding typography styles.
    EXPECT_EQ(back, expected);
    // The section is read as present, though without styles; that is why it can be dereferenced
    // here.
    EXPECT_TRUE(back.theme.extendTypography->styles.empty());
}
