#include "TNZelvoExtensions/SFIcons.h"

#include <Platform/Image.h>
#include <Platform/ResourceFolder.h>

#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace TNZelvoExtensions;
using TestSupport::ScratchFolder;

namespace {

const char* const resourcesVariable = "ZELVO_RESOURCES_TNZELVOEXTENSIONS";

// Points the library at another resource folder for the life of the object.
class ResourcesAt {
public:
    explicit ResourcesAt(const std::filesystem::path& folder)
    {
        if (const char* old = std::getenv(resourcesVariable))
            previous_ = old;
        setenv(resourcesVariable, folder.c_str(), 1);
    }
    ~ResourcesAt()
    {
        if (previous_)
            setenv(resourcesVariable, previous_->c_str(), 1);
        else
            unsetenv(resourcesVariable);
    }

private:
    std::optional<std::string> previous_;
};

std::string symbolFile(std::string_view name)
{
    return TestSupport::readFile(std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoExtensions/resources/symbols" / (std::string(name) + ".svg"));
}

std::string svgOf(const SymbolImages::Picture& picture)
{
    if (!picture || !picture->svgData())
        return {};
    return std::string(picture->svgData()->begin(), picture->svgData()->end());
}

// A drawing that tells the fixture symbols apart from the library's own by its size.
std::string fixtureSymbol(int side)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + std::to_string(side) + R"(" height=")" + std::to_string(side)
        + R"("><circle cx="5" cy="5" r="4"/></svg>)";
}

}

TEST(SFIcons, EveryIconHasItsOwnSymbolDrawnAsATemplateVectorPicture)
{
    for (int i = 0; i < sfIconsCount; ++i) {
        const auto icon = SFIcons(i);
        const auto names = symbolNames(icon);
        ASSERT_FALSE(names.empty());
        SCOPED_TRACE(std::string(names.front()));
        auto picture = SymbolImages::sfIconImage(icon);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixelWidth(), 24);
        EXPECT_TRUE(picture->isTemplate());
        EXPECT_TRUE(picture->isVector());
        EXPECT_EQ(svgOf(picture), symbolFile(names.front()));
        // Some pixel of the shape is drawn.
        bool drawn = false;
        for (std::size_t p = 3; p < picture->rgba().size() && !drawn; p += 4)
            drawn = picture->rgba()[p] != 0;
        EXPECT_TRUE(drawn);
    }
}

TEST(SFIcons, TheFirstKnownCandidateWinsThenTheNamedPictureThenTheQuestionMark)
{
    ScratchFolder folder;
    ResourcesAt resources(folder.path);
    // Only "doc" is known: the second candidate of `document`.
    folder.write("symbols/doc.svg", fixtureSymbol(10));
    EXPECT_EQ(svgOf(SymbolImages::sfIconImage(SFIcons::document)), fixtureSymbol(10));
    folder.write("symbols/document.svg", fixtureSymbol(12));
    EXPECT_EQ(svgOf(SymbolImages::sfIconImage(SFIcons::document)), fixtureSymbol(12));

    // No candidate known: the application's picture named by the last candidate.
    EXPECT_EQ(SymbolImages::sfIconImage(SFIcons::textPage)->pixelWidth(), 0);
    Platform::Image named(3, 2, std::vector<std::uint8_t>(24, 200));
    const auto png = named.pngData();
    folder.write("images/doc.plaintext.png", std::string(png.begin(), png.end()));
    auto picture = SymbolImages::sfIconImage(SFIcons::textPage);
    EXPECT_EQ(picture->pixelWidth(), 3);
    EXPECT_FALSE(picture->isTemplate());

    // Neither: the question mark symbol; with none of it either, an empty template picture.
    auto empty = SymbolImages::sfIconImage(SFIcons::xmark);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->isTemplate());
    folder.write("symbols/questionmark.square.dashed.svg", fixtureSymbol(14));
    EXPECT_EQ(svgOf(SymbolImages::sfIconImage(SFIcons::xmark)), fixtureSymbol(14));
}

TEST(SFIcons, NamesThatWouldLeaveTheFolderAreUnknown)
{
    ScratchFolder folder;
    folder.write("outside.svg", fixtureSymbol(10));
    folder.write("symbols/inner/x.svg", fixtureSymbol(10));
    ResourcesAt resources(folder.path);
    EXPECT_FALSE(SymbolImages::systemSymbol("../outside"));
    EXPECT_FALSE(SymbolImages::systemSymbol("inner/x"));
    EXPECT_FALSE(SymbolImages::systemSymbol(""));
    EXPECT_FALSE(SymbolImages::namedImage("../symbols/inner/x"));
}

// The statics are process-wide: each test below uses icons no other test of this program reads.
TEST(SFIcons, StaticsAreMadeOnceAndSecondNamesShareTheirIconsPicture)
{
    auto warning = SymbolImages::warningImage();
    EXPECT_EQ(warning, SymbolImages::exclamationmarkTriangleFillImage());
    EXPECT_EQ(warning, SymbolImages::warningImage());
    EXPECT_EQ(svgOf(warning), symbolFile("exclamationmark.triangle.fill"));

    EXPECT_EQ(svgOf(SymbolImages::folderImage()), symbolFile("folder.fill"));
    EXPECT_EQ(svgOf(SymbolImages::documentImage()), symbolFile("document"));
    EXPECT_EQ(svgOf(SymbolImages::globalImage()), symbolFile("sparkles.rectangle.stack"));
}

TEST(SFIcons, AnIconAssignedBeforeItsSecondNameIsReadBecomesItsValueThenTheyPartWays)
{
    auto assigned = std::make_shared<const Platform::Image>(Platform::Image(1, 1, { 1, 2, 3, 4 }));
    SymbolImages::setImage(SFIcons::house, assigned);
    EXPECT_EQ(SymbolImages::houseImage(), assigned);
    EXPECT_EQ(SymbolImages::homePageImage(), assigned);

    auto later = std::make_shared<const Platform::Image>(Platform::Image(1, 1, { 5, 6, 7, 8 }));
    SymbolImages::setImage(SFIcons::house, later);
    EXPECT_EQ(SymbolImages::houseImage(), later);
    EXPECT_EQ(SymbolImages::homePageImage(), assigned);
    SymbolImages::setImage(SymbolImages::SecondName::homePage, later);
    EXPECT_EQ(SymbolImages::homePageImage(), later);
}
