/*
 * Checks what a built element answers about itself: its template lists, dropzones, default
 * context, collections, paths, printed information and icons, followed by the functions that pick
 * an image by size. Elements mostly come from the fixture, which writes a folder from a spec and
 * opens it with the same key. Where the stored form could matter, a test runs over both the plain
 * and the sealed folder. The icon tests also need real files, so they copy a PDF from the source
 * tree into a scratch folder.
 */
#include "ElementFixture.h"

#include "TNElement/ImageSelection.h"

#include <TNZelvoIL/DataCollection.h>
#include <TestSupport/Diagnostics.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace TNElement;
using namespace TNElementTests;
using Scope = Template::FileScope;
using Type = Template::FileType;

namespace {

// Joins the filenames in list order with single spaces, so one string comparison checks both
// membership and order. An empty list gives an empty string.
std::string names(const std::vector<std::shared_ptr<const TNElementTemplateProtocol>>& templates)
{
    std::string list;
    for (const auto& record : templates)
        list += (list.empty() ? "" : " ") + record->filename();
    return list;
}

std::filesystem::path sourceIcon(const char* name)
{
    return std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoExtensions/resources/icons" / name;
}

}

TEST(ElementAnswers, TemplateListsByScope)
{
    ElementSpec spec;
    // The scopes are deliberately mixed and some names repeat, so a list that is regrouped, sorted
    // or stripped of duplicates differs from the expected text.
    spec.templates = {
        { "headStart", Type::html, Scope::headStart }, { "pageStart", Type::html, Scope::pageStart }, { "each.css", Type::css, Scope::each },
        { "headEnd", Type::js, Scope::headEnd }, { "bodyStart", Type::html, Scope::bodyStart }, { "each.js", Type::js, Scope::each },
        { "bodyEnd", Type::html, Scope::bodyEnd }, { "site", Type::php, Scope::site }, { "inc", Type::html, Scope::include },
        { "page", Type::html, Scope::page }, { "pageEnd", Type::html, Scope::pageEnd }, { "pagePrefix", Type::html, Scope::pagePrefix },
        { "inc", Type::css, Scope::include }, { "each", Type::html, Scope::each }, { "api.php", Type::php, Scope::backend },
    };
    auto element = makeElement(spec, Sealing::sealed);
    struct Row {
        const char* answer;
        std::string names;
        std::string expected;
    };
    // The filtered lists keep the order of declaration. The page list leaves out pageStart and
    // pageEnd along with the each, include and backend scopes, and the each list drops the script
    // "each.js" but keeps the CSS and HTML templates.
    const Row rows[] {
        { "templates", names(element->templates()), "headStart pageStart each.css headEnd bodyStart each.js bodyEnd site inc page pageEnd pagePrefix inc each api.php" },
        { "allTemplates", names(element->allTemplates()), names(element->templates()) },
        { "pageTemplates", names(element->pageTemplates()), "headStart headEnd bodyStart bodyEnd site page pagePrefix" },
        { "eachTemplates", names(element->eachTemplates()), "each.css each" },
        { "backendTemplates", names(element->backendTemplates()), "api.php" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.names, row.expected) << row.answer;

    // Includes are keyed by filename, so the HTML and the CSS template named "inc" share one entry
    // and the CSS one, declared later, remains.
    auto includes = element->includes();
    ASSERT_EQ(includes.size(), 1u);
    EXPECT_TRUE(includes.at("inc")->isCSS()) << "the later of two same names";
}

TEST(ElementAnswers, DropzonesAreTheUnionOverRenderableEachTemplates)
{
    ElementSpec spec;
    const char* mainZone = R"([{"component": "dropzone", "identifier": "main", "args": {}}])";
    // Templates a and b both name "main", which the set holds once, and b adds "side". The other
    // two must add nothing: one has the each scope but is a script, the other is HTML but has the
    // page scope.
    spec.templates = {
        { "a", Type::html, Scope::each, mainZone },
        { "b", Type::html, Scope::each, R"([{"component": "dropzone", "identifier": "main", "args": {}}, {"component": "dropzone", "identifier": "side", "args": {}}])" },
        { "script", Type::js, Scope::each, R"([{"component": "dropzone", "identifier": "fromScript", "args": {}}])" },
        { "page", Type::html, Scope::page, R"([{"component": "dropzone", "identifier": "fromPage", "args": {}}])" },
    };
    for (auto sealing : bothSealings) {
        auto element = makeElement(spec, sealing);
        auto context = TNZelvoIL::Context::make();
        EXPECT_EQ(element->dropzoneIds(*context), (std::set<std::string> { "main", "side" })) << sealingName(sealing);
    }
}

TEST(ElementAnswers, DefaultContextAndCollections)
{
    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        // An empty spec still means the fixture's defaults, which is where the red color, the
        // "rows" collection and its item titled "Hi" come from.
        auto element = makeElement({}, sealing);
        auto context = element->defaultContext();
        EXPECT_EQ(context->value<std::string>("color"), "red");
        ASSERT_EQ(context->dataCollections().size(), 1u);
        EXPECT_EQ(context->dataCollections()[0]->identifier, "rows");
        ASSERT_EQ(context->dataCollections()[0]->children().size(), 1u);
        EXPECT_EQ(context->dataCollections()[0]->children()[0]->context->value<std::string>("title"), "Hi");
        EXPECT_NE(context.get(), element->defaultValues().get()) << "a copy, not the shared defaults";

        ElementSpec noDefaults;
        // Without this value the folder gets no defaultValues child. The context then has no
        // values but still carries the collection, because collections are stored in a child of
        // their own.
        noDefaults.defaultValues.reset();
        auto bare = makeElement(noDefaults, sealing)->defaultContext();
        EXPECT_TRUE(bare->dangerouslyGetValues().empty());
        EXPECT_EQ(bare->dataCollections().size(), 1u);

        EXPECT_NE(element->collection("rows"), nullptr);
        // "Rows" is the title of this collection, so the lookup goes by identifier, respects case
        // and answers null when nothing matches.
        EXPECT_EQ(element->collection("Rows"), nullptr);
        EXPECT_EQ(element->collection("unknown"), nullptr);
    }
}

TEST(ElementAnswers, InformationAndLocation)
{
    TestSupport::ScratchFolder folder;
    // The folder and the element must get the same key, since the element has to open what the
    // folder was sealed with.
    auto key = randomKey();
    auto wrapper = buildElementFolder({}, key, Sealing::sealed);
    auto info = elementInfo();
    info->subTitle = "Box";
    info->defaultDisplayMode = "excludedFromPublish";
    info->requiresPhp = true;
    // Nothing is created at this place, so the asset paths checked below are derived from the URL
    // alone, while the element's contents come from the wrapper.
    auto url = Platform::URL::fileURL(folder / "Pack.zelvopack/components/card");
    Element element(info, url, wrapper, key);
    EXPECT_EQ(element.defaultDisplayMode(), TNZelvoIL::NodeDisplayMode::excludedFromPublish);
    EXPECT_TRUE(element.requiresPhp());
    EXPECT_EQ(element.pageAssetsPath(), (folder / "Pack.zelvopack/components/card/assets").string());
    EXPECT_EQ(element.siteAssetsPath(), element.pageAssetsPath());

    // The capture has to exist before anything is printed, as it collects the lines that take()
    // hands back.
    TestSupport::CapturedLines captured;
    element.printInfo();
    // The group, display mode and PHP flag are set too, so the exact match also proves that they
    // are not printed.
    EXPECT_EQ(captured.take(), url.absoluteString() + "\ntitle Card\nsubTitle Box\n");
}

TEST(ElementAnswers, IconDataHasNoFallback)
{
    TestSupport::ScratchFolder folder;
    std::filesystem::create_directories(folder / "card");
    // The name "icon.pdf" stands for the light element icon; the dark and palette variants get no
    // file here.
    std::filesystem::copy_file(sourceIcon("globalIcon.pdf"), folder / "card/icon.pdf");
    auto element = makeElement({}, Sealing::plain, Platform::URL::fileURL(folder / "card"));
    EXPECT_EQ(element->iconData(IconAppearance::light, IconPlacement::element), Platform::dataFromString(TestSupport::readFile(sourceIcon("globalIcon.pdf"))));
    // The raw data of a missing variant is absent even though "icon.pdf" exists. The composed
    // images in the next test do fall back to it.
    for (auto [appearance, placement] : { std::pair { IconAppearance::dark, IconPlacement::palette }, { IconAppearance::dark, IconPlacement::element }, { IconAppearance::light, IconPlacement::palette } })
        EXPECT_EQ(element->iconData(appearance, placement), std::nullopt);
    // An element without a URL has no folder to read icons from, so even the light element icon is
    // absent.
    EXPECT_EQ(makeElement({}, Sealing::plain)->iconData(IconAppearance::light, IconPlacement::element), std::nullopt);
}

TEST(ElementAnswers, ComposedIconsFallBackAndAConvertedElementShowsBackgrounds)
{
    TestSupport::ScratchFolder folder;
    std::filesystem::create_directories(folder / "card");
    std::filesystem::copy_file(sourceIcon("globalIcon.pdf"), folder / "card/icon.pdf");
    auto element = makeElement({}, Sealing::plain, Platform::URL::fileURL(folder / "card"));
    // Built from contents without a URL, this element has no icon file at all, so its images show
    // what is drawn when only the background is left.
    Element converted(elementInfo(), Element::Contents {}, randomKey());

    auto iconPDF = TNZelvoExtensions::PDFDocument::fromFile(folder / "card/icon.pdf");
    ASSERT_TRUE(iconPDF);
    // Pairs the image of the element that has an icon with that of the converted one, plus the
    // background kind needed to draw the expected image for the same variant.
    struct Row {
        const char* name;
        std::optional<Platform::Image> image;
        std::optional<Platform::Image> background;
        TNZelvoExtensions::PDFIcon::Background kind;
    };
    const Row rows[] {
        { "icon", element->iconImage(), converted.iconImage(), TNZelvoExtensions::PDFIcon::Background::icon },
        { "iconDark", element->iconDarkImage(), converted.iconDarkImage(), TNZelvoExtensions::PDFIcon::Background::iconDark },
        { "paletteIcon", element->paletteIconImage(), converted.paletteIconImage(), TNZelvoExtensions::PDFIcon::Background::palette },
        { "paletteIconDark", element->paletteIconDarkImage(), converted.paletteIconDarkImage(), TNZelvoExtensions::PDFIcon::Background::paletteDark },
    };
    // The images are also written to the build folder under their row names, so a person can look
    // at them. No check reads these files.
    auto lookAt = std::filesystem::path(ZELVO_BINARY_DIR) / "element-icons";
    std::filesystem::create_directories(lookAt);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.image);
        ASSERT_TRUE(row.background);
        // Every variant falls back to "icon.pdf", the only icon there is.
        auto expected = TNZelvoExtensions::PDFIcon::generateImage(row.kind, iconPDF.get());
        EXPECT_EQ(row.image->rgba(), expected.rgba());
        // Equal width with different pixels shows that the background is drawn at the icon's
        // normal size but without the icon on it.
        EXPECT_EQ(row.background->pixelWidth(), expected.pixelWidth());
        EXPECT_NE(row.background->rgba(), expected.rgba()) << "the background alone";
        Platform::Data png = row.image->pngData();
        std::ofstream(lookAt / (std::string(row.name) + ".png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        png = row.background->pngData();
        std::ofstream(lookAt / (std::string(row.name) + "-converted.png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    EXPECT_EQ(element->iconImage()->rgba(), rows[0].image->rgba()) << "kept";
}

TEST(ImageSelection, WidestWideEnoughAndExactExtent)
{
    // Makes a one pixel high image with four zero bytes per pixel. Pixel width and point width are
    // set separately, so sized(40, 20) is 40 pixels shown over 20 points.
    auto sized = [](int pixels, double points) { return Platform::Image(pixels, 1, std::vector<std::uint8_t>(std::size_t(pixels) * 4)).withSize({ points, 1 }); };
    std::vector<Platform::Image> icons { sized(16, 16), sized(32, 32), sized(64, 64) };
    struct Row {
        double size;
        std::optional<double> points;
    };
    // The widest image wins, not the closest fit: a size of 20 gives 64 although 32 would do.
    // Nothing reaches 65, so that row gives no image.
    const Row rows[] { { 20, 64 }, { 64, 64 }, { 65, std::nullopt }, { 0, 64 } };
    for (const auto& row : rows) {
        auto chosen = imageForSize(icons, row.size);
        EXPECT_EQ(chosen ? std::optional(chosen->size().width) : std::nullopt, row.points) << row.size;
    }
    EXPECT_EQ(imageForSize({}, 1), std::nullopt);
    // Equal point widths keep their order; an empty image passes only for sizes of 0 or less.
    std::vector<Platform::Image> ties { sized(40, 20), sized(80, 20), Platform::Image() };
    // The size is held against pixels, while the ranking goes by points. For 50 only the 80 pixel
    // image is wide enough, although both measure 20 points. For 30 both are, and the tie leaves
    // the first one, with 40 pixels.
    EXPECT_EQ(imageForSize(ties, 50)->pixelWidth(), 80);
    EXPECT_EQ(imageForSize(ties, 30)->pixelWidth(), 40);
    EXPECT_EQ(imageForSize({ Platform::Image() }, 0)->pixelWidth(), 0);

    std::vector<Platform::Image> extents { sized(16, 16), sized(33, 32.5), sized(65, 32.5) };
    // Here the point width must match exactly. Two images measure 32.5 points and the first is
    // taken, while 32 finds nothing because no rounding is applied.
    EXPECT_EQ(imageForExactSize(extents, 32.5)->pixelWidth(), 33);
    EXPECT_EQ(imageForExactSize(extents, 32), std::nullopt);
}
