// Pictures of the font family, font style and shadow pages, light and dark: each with a custom item selected and
// with a theme item selected while base settings are locked (the disabled look); the family page also with a
// family of kind resources and one of kind google, its browser on a loopback catalogue.

#include "support/LoopbackCatalogue.h"
#include "support/PaneFixture.h"

#include <TNTailwindUI/FontFamilyEditorView.h>
#include <TNTailwindUI/FontStyleEditorView.h>
#include <TNTailwindUI/GoogleFontView.h>
#include <TNTailwindUI/ShadowEditorView.h>
#include <TNTailwindUI/ThemeItemListView.h>

#include <TNTailwind/editors/TailwindEditorUIModel.h>
#include <TNTailwind/theme/WebFontCatalogue.h>

#include <Platform/Data.h>

#include <QCursor>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;

namespace {

// Where the reference pictures are kept, and below it the folder in the build tree for the
// pictures of this run.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNTailwind/ui/tests/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNTailwindUI";

// Fixture of the page tests. It handles only the appearance and the pointer; the theme and the
// model come from Pages, which each test creates for itself.
class PageSnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        // Has to precede Pages and its views, which are made in the test body.
        application();
        setAppearance(GetParam());
        QCursor::setPos(1020, 760);
    }
    // Restores light, so a dark run does not colour the test after it.
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

// One theme and one editor model shared by the views a test shows in turn. The members are
// initialised in this order, and the theme is taken from the environment, so the environment has
// to stay first.
struct Pages {
    PaneEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = environment.theme();
    std::shared_ptr<TailwindEditorUIModel> model = TailwindEditorUIModel::make();

    // Fills the theme with base items and custom ones. The tests pick them by index, so the order
    // within each list matters.
    Pages()
    {
        theme->baseFontFamilies = { std::make_shared<FontFamily>("sans", "Inter, sans-serif"), std::make_shared<FontFamily>("serif", "Georgia, serif") };
        theme->fontFamilies = { std::make_shared<FontFamily>("heading", "Helvetica, Arial, sans-serif") };
        auto lg = std::make_shared<FontStyle>("lg", 1.125);
        lg->lineHeight = 1.75;
        // "sm" is left without a line height and "lg" has one, so the list holds a style of either
        // sort.
        theme->baseFontStyles = { std::make_shared<FontStyle>("sm", 0.875), lg };
        auto lead = std::make_shared<FontStyle>("lead", 1.5);
        lead->lineHeight = 2.0;
        theme->fontStyles = { lead };
        theme->baseShadows = { Shadow::fromCSS("md", "0 4px 6px -1px rgb(0 0 0 / 0.1), 0 2px 4px -2px rgb(0 0 0 / 0.1)"),
            Shadow::fromCSS("lg", "0 10px 15px -3px rgb(0 0 0 / 0.1)") };
        // The custom shadow has an outer and an inset layer; the base shadow "md" above has two
        // outer ones.
        theme->shadows = { Shadow::fromCSS("card", "0 8px 20px 0 rgb(30 60 200 / 0.35), inset 0 2px 6px 0 rgb(0 0 0 / 0.3)") };
        processEventsFor(5);
    }

    // Makes the selection first and builds the view afterwards, so the page opens on the selected
    // item. The caller owns the view and resets it before showing the next one, since they share
    // the model.
    template <class View>
    std::unique_ptr<View> show(const std::function<void()>& select)
    {
        select();
        auto view = std::make_unique<View>(theme, model);
        view->resize(900, 560);
        view->show();
        processEventsFor(20);
        return view;
    }
};

// Reads an installed DejaVu font. If the file is missing the result is empty, with no error
// reported here.
Platform::Data dejaVu(const char* file)
{
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + file, std::ios::binary);
    return Platform::Data(std::istreambuf_iterator<char>(in), {});
}

}

TEST_P(PageSnapshots, FontFamilyPage)
{
    Pages pages;
    auto custom = pages.show<FontFamilyEditorView>([&] { pages.model->selectedFontFamily = pages.theme->fontFamilies.value()[0]; });
    EXPECT_TRUE(matchesSnapshot(*custom, "font-family-page-custom" + suffix(), references, pictures));
    // Destroys the page before the selection changes, so that the old view does not react to the
    // next picture's set-up.
    custom.reset();
    // A base item this time. Nothing in the test turns on canEditBaseSettings, so the page shows
    // its disabled look.
    auto locked = pages.show<FontFamilyEditorView>([&] { pages.model->selectedFontFamily = pages.theme->baseFontFamilies.value()[0]; });
    EXPECT_TRUE(matchesSnapshot(*locked, "font-family-page-locked" + suffix(), references, pictures));
    locked.reset();

    // The lookup is put into the model before the page that needs it is built. It carries the font
    // data with it, so the file is read once.
    pages.model->fontInfoForResource = [sans = dejaVu("DejaVuSans.ttf")](const std::string& id) -> std::optional<FontResourceInfo> {
        if (id == "sans")
            return FontResourceInfo { true, "DejaVu Sans", sans };
        // Stands for a resource that is not a font: "photo" gets a file name but no data.
        return FontResourceInfo { false, "photo.png", std::nullopt };
    };
    // The custom family from the first picture is turned into one of kind resources, so its name
    // stays "heading".
    auto family = pages.theme->fontFamilies.value()[0];
    family->kind = FontFamily::FontKind::resources;
    family->addResource("sans");
    family->addResource("photo");
    auto resources = pages.show<FontFamilyEditorView>([&] { pages.model->selectedFontFamily = family; });
    // A fixed wait with no condition to poll, to give the font preview time to appear.
    processEventsFor(300);
    EXPECT_TRUE(matchesSnapshot(*resources, "font-family-page-resources" + suffix(), references, pictures));
}

// The browser on this page takes its catalogue from a shared place, so the test swaps in its own
// and puts the earlier one back at the end.
TEST_P(PageSnapshots, FontFamilyPageWithAWebFont)
{
    Pages pages;
    LoopbackCatalogue catalogue;
    // The return value is the catalogue in use until now, and it is kept for restoring.
    auto previous = replaceSharedWebFontCatalogue(catalogue.fonts());
    auto family = pages.theme->fontFamilies.value()[0];
    family->kind = FontFamily::FontKind::google;
    family->setFontNames("Deja Serif");
    auto view = pages.show<FontFamilyEditorView>([&] { pages.model->selectedFontFamily = family; });
    // Up to 1000 rounds until the one expected preview has its sample. If it never comes, the
    // comparison is still made.
    for (int i = 0; i < 1000; ++i) {
        // The detail may not exist yet, or may hold a pane of another type; both give null here,
        // and the loop simply goes round again.
        auto* browser = view->familyDetail() ? dynamic_cast<GoogleFontView*>(view->familyDetail()->pane()) : nullptr;
        if (browser && browser->previews().size() == 1 && browser->previews()[0]->sample())
            break;
        processEventsFor(10);
    }
    processEventsFor(50);
    EXPECT_TRUE(matchesSnapshot(*view, "font-family-page-google" + suffix(), references, pictures));
    // The view goes first, while the test's catalogue is still the shared one; only then is the
    // earlier catalogue restored.
    view.reset();
    replaceSharedWebFontCatalogue(previous);
}

TEST_P(PageSnapshots, FontStylePage)
{
    Pages pages;
    auto custom = pages.show<FontStyleEditorView>([&] { pages.model->selectedFontStyle = pages.theme->fontStyles.value()[0]; });
    EXPECT_TRUE(matchesSnapshot(*custom, "font-style-page-custom" + suffix(), references, pictures));
    custom.reset();
    // Index 1 is "lg", the base style with a line height, so both pictures show that field filled.
    auto locked = pages.show<FontStyleEditorView>([&] { pages.model->selectedFontStyle = pages.theme->baseFontStyles.value()[1]; });
    EXPECT_TRUE(matchesSnapshot(*locked, "font-style-page-locked" + suffix(), references, pictures));
}

TEST_P(PageSnapshots, ShadowPage)
{
    Pages pages;
    auto custom = pages.show<ShadowEditorView>([&] { pages.model->selectedShadow = pages.theme->shadows.value()[0]; });
    EXPECT_TRUE(matchesSnapshot(*custom, "shadow-page-custom" + suffix(), references, pictures));
    custom.reset();
    // Index 0 is "md", whose two layers are shown locked.
    auto locked = pages.show<ShadowEditorView>([&] { pages.model->selectedShadow = pages.theme->baseShadows.value()[0]; });
    EXPECT_TRUE(matchesSnapshot(*locked, "shadow-page-locked" + suffix(), references, pictures));
}

// Four tests with eight pictures between them, each drawn in both appearances.
INSTANTIATE_TEST_SUITE_P(Appearances, PageSnapshots, ::testing::Values(Appearance::light, Appearance::dark));
