/*
 * Checks the import lines a theme writes for its Google web fonts and the lists of font families
 * it offers. Small builders make fonts, families and the expected line; each row then gets a
 * freshly loaded theme whose custom and base lists are assigned before the text is compared. The
 * whole text must match, so the order of weights, the order of lines and the percent-encoding all
 * count. The second test compares lists of shared pointers, so there the identity of the family
 * objects matters, not their names.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;

namespace {

using Styles = std::vector<GoogleFontStyle>;

std::shared_ptr<const GoogleFont> font(std::string family, const Styles& styles)
{
    auto result = std::make_shared<GoogleFont>();
    result->family = family;
    int n = 0;
    for (auto style : styles) {
        auto file = std::make_shared<GoogleFontFile>();
        // The suffix is the position in the styles list, so the files of one font get distinct
        // ids, such as "Open Sans0" and "Open Sans1".
        file->id = family + std::to_string(n++);
        file->family = family;
        file->style = style;
        file->urlText = "https://fonts.example/" + file->id + ".ttf";
        result->files.push_back(file);
    }
    return result;
}

std::shared_ptr<FontFamily> webFamily(std::string name, std::shared_ptr<const GoogleFont> attached)
{
    return std::make_shared<FontFamily>(std::move(name), std::move(attached));
}

std::string line(const std::string& clause)
{
    return "@import url('https://fonts.googleapis.com/css2?" + clause + "');";
}

// The environment is declared before the theme, so it is constructed first and destroyed last.
struct LoadedTheme {
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    LoadedTheme() { environment.waitUntilLoaded(theme); }
};

}

TEST(ZelvoThemeFonts, GoogleFontImports)
{
    using S = GoogleFontStyle;
    auto openSans = font("Open Sans", { S::normal, S::bold });
    // The styles are deliberately out of order, as Roboto's are, so a matching line shows that the
    // output is sorted rather than copied.
    auto openSansItalic = font("Open Sans", { S::boldItalic, S::normal, S::bold, S::normalItalic });
    auto roboto = font("Roboto", { S::black, S::normal, S::thin });
    auto lato = font("Lato", { S::normal });
    // Written raw, the quote and bracket in this name would end the url('...') early; the expected
    // line has them as %27%29.
    auto evil = font("Evil') ; @import url('x", { S::normal });
    struct Row {
        std::string description;
        ZelvoTheme::List<FontFamily> custom;
        ZelvoTheme::List<FontFamily> base;
        std::string expected;
    };
    const Row rows[] = {
        { "upright only", { webFamily("heading", openSans) }, {}, line("family=Open+Sans:wght@400;700&display=swap") },
        { "with italics: every upright file first, each part by weight", { webFamily("heading", openSansItalic) }, {},
            line("family=Open+Sans:ital,wght@0,400;0,700;1,400;1,700&display=swap") },
        { "black after every other upright file", { webFamily("heading", roboto) }, {}, line("family=Roboto:wght@100;400;900&display=swap") },
        { "one line for two families of one font", { webFamily("heading", roboto) }, { webFamily("body", roboto) },
            line("family=Roboto:wght@100;400;900&display=swap") },
        { "a custom body hides a base body", { webFamily("body", lato) }, { webFamily("body", roboto) }, line("family=Lato:wght@400&display=swap") },
        { "by family name", { webFamily("heading", roboto) }, { webFamily("x", lato) },
            line("family=Lato:wght@400&display=swap") + "\n" + line("family=Roboto:wght@100;400;900&display=swap") },
        { "a family waiting for its font", { webFamily("heading", nullptr) }, {}, "" },
        { "no web-font family", { std::make_shared<FontFamily>("body", "Georgia") }, {}, "" },
        { "outside text stays inside its URL", { webFamily("heading", evil) }, {},
            line("family=Evil%27%29+%3B+%40import+url%28%27x:wght@400&display=swap") },
    };
    for (const auto& row : rows) {
        LoadedTheme fixture;
        fixture.theme->fontFamilies = row.custom;
        fixture.theme->baseFontFamilies = row.base;
        EXPECT_EQ(fixture.theme->googleFontImports(), row.expected) << row.description;
    }
}

TEST(ZelvoThemeFonts, UniqueAndLocalFamilies)
{
    LoadedTheme fixture;
    auto& theme = *fixture.theme;
    auto local = std::make_shared<FontFamily>("LOCAL-ID", "Brand", "font-LOCAL-ID");
    local->kind = FontFamily::FontKind::resources;
    auto customBody = std::make_shared<FontFamily>("body", "Georgia");
    auto baseBody = std::make_shared<FontFamily>("body", "Arial");
    auto twinA = std::make_shared<FontFamily>("Brand", "Inter");
    auto twinB = std::make_shared<FontFamily>("Brand", "Inter");
    theme.fontFamilies = ZelvoTheme::List<FontFamily> { local, customBody, twinA };
    theme.baseFontFamilies = ZelvoTheme::List<FontFamily> { baseBody, local, twinB };

    EXPECT_EQ(theme.localFontFamilies(), (ZelvoTheme::List<FontFamily> { local, local })) << "one from each layer";
    // The shared local object sits in both layers but appears once, and the base "body" gives way
    // to the custom one. The twins agree in name and font yet both stay, being separate objects.
    EXPECT_EQ(theme.uniqueFontFamilies(), (ZelvoTheme::List<FontFamily> { local, customBody, twinA, twinB }));
    EXPECT_EQ(theme.fontFamilyItems(), theme.fontFamilies.value());
}
