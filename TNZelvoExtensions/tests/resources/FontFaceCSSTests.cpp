/*
 * Checks the @font-face text built by FontFaceCSS::declaration and the font facts
 * TNResource::readFontInfo takes from a file. The first tests pass hand-made sources and
 * TNFontInfo values straight to declaration and compare strings. The last one builds resources
 * around installed fonts, reads their info, and sends one result back through declaration, so
 * reader and writer are checked together. It depends on DejaVu under /usr/share and Roboto under
 * node_modules, and stops at a font file that is not there.
 */
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/FontFaceCSS.h"
#include "TNZelvoExtensions/TNFontInfo.h"
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/FileWrapper.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace TNZelvoExtensions;
using Source = FontFaceCSS::Source;
using Style = TNFontInfo::Style;
using Weight = TNFontInfo::Weight;
using Width = TNFontInfo::Width;

namespace {

// Cuts the value of each key out of the block and ends it with a bar, so a bold face reads
// "700|normal|normal|". A missing block gives an empty string. A block passed in must hold all
// three keys, each closed by a semicolon.
std::string descriptorLines(const std::optional<std::string>& block)
{
    // The three descriptor lines, for compact expectations.
    std::string out;
    if (!block)
        return out;
    // This order fixes the column order of the expected strings: weight, style, stretch.
    for (const char* key : { "font-weight: ", "font-style: ", "font-stretch: " }) {
        auto at = block->find(key);
        // The length is the semicolon's position less the key's start and the key's length. For
        // "font-weight: 700;" at 0 the semicolon is at 16 and the key has 13 characters, which
        // leaves 3: "700".
        out += block->substr(at + std::strlen(key), block->find(';', at) - at - std::strlen(key)) + "|";
    }
    return out;
}

// Wraps a file on disk in a resource. Without a name the resource takes the file's own; a given
// name lets a test pair real font bytes with a different extension.
std::shared_ptr<TNResource> fontFile(const std::filesystem::path& path, std::string name = {})
{
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName(name.empty() ? path.filename().string() : name);
    resource->setWrapper(Platform::FileWrapper::read(path));
    return resource;
}

}

TEST(FontFaceCSS, TheWholeBlock)
{
    // The sources go in with truetype first and come out with woff2 first, so declaration orders
    // them itself. A null info gives the widest weight range, normal style and 100% stretch.
    auto block = FontFaceCSS::declaration("F", nullptr, { { "a.ttf", "truetype" }, { "a.woff2", "woff2" } });
    EXPECT_EQ(block,
        "    @font-face {\n        font-family: 'font-F';\n        src: url('a.woff2') format('woff2'),\nurl('a.ttf') format('truetype');\n"
        "        font-weight: 100 900;\n        font-style: normal;\n        font-stretch: 100%;\n    }");
    // With no sources there is nothing to point at, so no block is returned at all.
    EXPECT_FALSE(FontFaceCSS::declaration("F", nullptr, {}));
}

TEST(FontFaceCSS, SourceOrderAndDescriptors)
{
    // The digits mark the input positions. woff2 moves to the front, then woff, then truetype; the
    // two woff entries, 3 and 5, keep their order, so sources of equal rank must not be swapped.
    auto order = FontFaceCSS::declaration("F", nullptr,
        { { "1", "truetype" }, { "2", "svg" }, { "3", "woff" }, { "4", "woff2" }, { "5", "woff" }, { "6", "embedded-opentype" } });
    EXPECT_NE(order->find("url('4') format('woff2'),\nurl('3') format('woff'),\nurl('5') format('woff'),\nurl('1') format('truetype'),\n"
                          "url('2') format('svg'),\nurl('6') format('embedded-opentype');"),
        std::string::npos);

    // The optional fields stand for facts a font did not give; expected is in the form
    // descriptorLines returns.
    struct Row {
        const char* description;
        bool variable;
        std::optional<Style> style;
        std::optional<Weight> weight;
        std::optional<Width> width;
        std::string expected;
    };
    // A variable font drops its own weight and width for full ranges, and its italic turns into
    // oblique. In a static font a missing weight falls back to 100 900 and a missing width to
    // 100%, while Width::normal is written as the word normal. Style::bold, condensed and
    // monoSpace leave font-style normal, since weight and stretch carry those facts.
    Row rows[] = {
        { "variable italic", true, Style::italic, Weight::bold, Width::compressed, "100 900|oblique|50% 300%|" },
        { "bold, normal width", false, Style::bold, Weight::bold, Width::normal, "700|normal|normal|" },
        { "regular", false, Style::regular, Weight::regular, Width::normal, "400|normal|normal|" },
        { "no weight, no width", false, std::nullopt, std::nullopt, std::nullopt, "100 900|normal|100%|" },
        { "extra light, ultra condensed", false, Style::condensed, Weight::extraLight, Width::ultraCompressed, "200|normal|ultra-condensed|" },
        { "black, semi expanded", false, Style::monoSpace, Weight::black, Width::semiExpanded, "900|normal|semi-expanded|" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        TNFontInfo info(row.variable, row.style, row.weight, row.width);
        EXPECT_EQ(descriptorLines(FontFaceCSS::declaration("F", &info, { { "a.woff", "woff" } })), row.expected);
    }
}

TEST(FontFaceCSS, OutsideNamesCannotLeaveTheirString)
{
    // The family name tries to close its quote and start a new rule; the quote must come out as \'
    // so that the rest stays inside the string. In the URL the backslash is doubled and the
    // newline becomes \a plus a space. That space ends the hex escape: without it the d of d.ttf
    // would be read as a further hex digit.
    auto block = FontFaceCSS::declaration("x'; } body { color: red", nullptr, { { "a'b\\c\nd.ttf", "truetype" } });
    EXPECT_NE(block->find("font-family: 'font-x\\'; } body { color: red';"), std::string::npos) << *block;
    EXPECT_NE(block->find("url('a\\'b\\\\c\\a d.ttf')"), std::string::npos) << *block;
}

TEST(FontFaceCSS, CSSFormatsAndFontInformationOfRealFiles)
{
    struct FormatRow {
        std::string name, format;
    };
    // The format comes from the name alone, as these resources hold no file. The last two rows
    // rest on the fallback: a name without extension still gives truetype.
    for (const auto& row : { FormatRow { "a.ttf", "truetype" }, { "a.woff", "woff" }, { "a.woff2", "woff2" }, { "a.eot", "embedded-opentype" },
             { "a.svg", "svg" }, { "a.otf", "truetype" }, { "Font.TTF", "truetype" }, { "none", "truetype" } }) {
        auto resource = TNResource::make();
        resource->setName(row.name);
        EXPECT_EQ(resource->cssFontFormat(), row.format) << row.name;
    }

    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    const std::filesystem::path roboto = std::filesystem::path(ZELVO_SOURCE_DIR) / "node_modules/@fontsource/roboto/files";
    const std::filesystem::path variable = std::filesystem::path(ZELVO_SOURCE_DIR) / "node_modules/@fontsource-variable/roboto/files";
    // Style is required here because each listed font yields one, while weight may come back
    // empty.
    struct Row {
        std::filesystem::path file;
        bool variable;
        Style style;
        std::optional<Weight> weight;
        std::optional<Width> width;
    };
    // The expected values are what the reader reports, not what the file name suggests: the 100
    // weight Roboto gives no weight, and the condensed DejaVu counts as semiCompressed. The
    // variable font reports a single regular weight although it covers a range.
    Row rows[] = {
        { dejavu / "DejaVuSans-Bold.ttf", false, Style::bold, Weight::bold, Width::normal },
        { dejavu / "DejaVuSans-ExtraLight.ttf", false, Style::regular, Weight::extraLight, Width::normal },
        { dejavu / "DejaVuSansCondensed.ttf", false, Style::condensed, Weight::regular, Width::semiCompressed },
        { dejavu / "DejaVuSansMono.ttf", false, Style::monoSpace, Weight::regular, Width::normal },
        { dejavu / "DejaVuSans-Oblique.ttf", false, Style::italic, Weight::regular, Width::normal },
        { roboto / "roboto-latin-700-normal.woff", false, Style::bold, Weight::bold, Width::normal },
        { roboto / "roboto-latin-700-normal.woff2", false, Style::bold, Weight::bold, Width::normal },
        { roboto / "roboto-latin-400-italic.woff2", false, Style::italic, Weight::regular, Width::normal },
        { roboto / "roboto-latin-100-normal.woff2", false, Style::regular, std::nullopt, Width::normal },
        { variable / "roboto-latin-wght-normal.woff2", true, Style::regular, Weight::regular, Width::normal },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file.filename().string());
        // Tested before reading, so that a missing font fails with the setup hint and not with an
        // empty info.
        ASSERT_TRUE(std::filesystem::exists(row.file)) << "scripts/setup installs the fonts";
        auto info = fontFile(row.file)->readFontInfo();
        // A fatal check, because the lines below dereference info.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->variable.value(), row.variable);
        EXPECT_EQ(info->style.value(), row.style);
        EXPECT_EQ(info->weight.value(), row.weight);
        EXPECT_EQ(info->width.value(), row.width);
    }
    // The info read above says regular weight and normal width, yet the block carries the full
    // ranges, because the variable flag outranks both.
    auto variableInfo = fontFile(variable / "roboto-latin-wght-normal.woff2")->readFontInfo();
    EXPECT_EQ(descriptorLines(FontFaceCSS::declaration("R", variableInfo.get(), { { "r.woff2", "woff2" } })), "100 900|normal|50% 300%|");

    // The bytes are a valid font, so the name is what makes the reader refuse. cssFontFormat above
    // still answers truetype for the same name.
    EXPECT_FALSE(fontFile(dejavu / "DejaVuSans.ttf", "Font.TTF")->readFontInfo()) << "the extension test is exact";
    // The opposite case: the extension fits but the contents are no font, and the reader gives
    // nothing instead of throwing.
    auto text = TNResource::make();
    text->setName("not-a-font.ttf");
    text->setWrapper(regularFileWrapper(Platform::dataFromString("plain text"), "x"));
    EXPECT_FALSE(text->readFontInfo());
    // A video gives no font info even when its name ends in .ttf.
    auto video = TNResource::make();
    video->kind = SiteResourceKind::youtube;
    video->setName("v.ttf");
    EXPECT_FALSE(video->readFontInfo());
}
