// Pictures of the colour palette and the page settings, light and dark, compared with the references in
// tests/snapshots: the palette in the editor style with one strip in custom mode and another being renamed; the
// inspector style with a selected strip (ring and indicator) and a hovered one; the page settings locked and
// unlocked.

#include "support/PaneFixture.h"

#include <TNTailwindUI/ColorEditorView.h>
#include <TNTailwindUI/PageEditorView.h>

#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;
using TNZelvoExtensions::Brightness;
using Kind = ColorStripGroup::Kind;

namespace {

// The references sit in the source tree, while the pictures path lies under the build tree; the
// comparisons below are handed both.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNTailwind/ui/tests/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNTailwindUI";

// Each test runs once per appearance, and GetParam() tells it which one it is drawing.
class PaletteSnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        // The application object has to exist before a widget is made, so it comes first, ahead of
        // the appearance.
        application();
        setAppearance(GetParam());
        // Parks the pointer, so that a hover in a picture is the one the test sets up and not an
        // accident of where the pointer was.
        QCursor::setPos(1020, 760);
    }
    // The appearance is not held by the fixture object, so it is put back to light for whatever
    // test runs next.
    void TearDown() override { setAppearance(Appearance::light); }
    // Keeps the pictures of the two runs apart, for example "palette-editor-dark". Anything but
    // light counts as dark.
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

// Replaces both strip lists of the environment's theme with fixed ones; the tests rely on the
// order, since they pick strips by index.
std::shared_ptr<ZelvoTheme> paletteTheme(PaneEnvironment& environment)
{
    auto theme = environment.theme();
    theme->colorStrips = { std::make_shared<ColorStrip>("Brand", "#336699"), std::make_shared<ColorStrip>("accent", "#CC5522"),
        std::make_shared<ColorStrip>("Forest", "#2E8B57") };
    theme->baseColorStrips = { std::make_shared<ColorStrip>("red", "#E11D48"), std::make_shared<ColorStrip>("slate", "#64748B") };
    return theme;
}

}

TEST_P(PaletteSnapshots, EditorStyle)
{
    PaneEnvironment environment;
    auto theme = paletteTheme(environment);
    auto model = std::make_shared<ColorEditorModel>();
    ColorEditorView view(theme, model);
    view.resize(760, 560);
    showActive(view);
    auto accent = theme->colorStrips.value()[1];
    // Custom mode is switched on after the view is shown, so the picture also depends on the open
    // view following the strip.
    accent->useCustomSwatches = true;
    accent->setCustomSwatchColor(Platform::Color { 0.9, 0.1, 0.5, 1 }, Brightness::threeHunred);
    // Index 2 is "Forest", the third strip in the list built by paletteTheme.
    auto* forest = view.rows(Kind::custom)[2]->editor()->title();
    sendClick(*forest, { 5, 5 });
    processEventsFor(10);
    // "Forest" has six letters, so position 6 puts the cursor behind the last one.
    forest->nameField()->setCursorPosition(6);
    // A focused field's caret blinks: the picture is taken without one.
    forest->nameField()->setReadOnly(true);
    processEventsFor(10);
    EXPECT_TRUE(matchesSnapshot(view, "palette-editor" + suffix(), references, pictures));
}

TEST_P(PaletteSnapshots, InspectorStyle)
{
    PaneEnvironment environment;
    auto theme = paletteTheme(environment);
    auto model = std::make_shared<ColorEditorModel>(ColorEditorStyle::inspector);
    // The style is given to the model and to the view separately, and the two have to agree.
    ColorEditorView view(theme, model, ColorEditorStyle::inspector);
    view.resize(420, 420);
    // The selection is stored as the strip's standardized name, not as a pointer, so it is taken
    // from the strip itself.
    model->selectedColorStrip = theme->colorStrips.value()[0]->standardizedColorName();
    model->selectedBrightness = Brightness::sixHunred;
    // Sets the hovered swatch through the model, without a pointer event: "red" is the first base
    // strip.
    model->chooserEntered(*theme->baseColorStrips.value()[0], Brightness::threeHunred);
    view.show();
    processEventsFor(10);
    EXPECT_TRUE(matchesSnapshot(view, "palette-inspector" + suffix(), references, pictures));
}

TEST_P(PaletteSnapshots, PageSettings)
{
    PaneEnvironment environment;
    auto theme = paletteTheme(environment);
    // The value is made of two pairs of strip name and shade; both names belong to strips that
    // paletteTheme has put into the theme.
    theme->page.value()->setBackgroundColor(TNZelvoExtensions::TNThemeColorValue { theme->colorStrips.value()[0]->standardizedColorName(),
        Brightness::twoHunred, "red", Brightness::nineHunred });
    // Each round sets the flag first and then builds a new view, so neither picture depends on a
    // view changing over while open.
    for (bool unlocked : { false, true }) {
        theme->canEditBaseSettings = unlocked;
        PageEditorView view(theme, TailwindEditorUIModel::make());
        view.resize(480, 380);
        view.show();
        processEventsFor(10);
        EXPECT_TRUE(matchesSnapshot(view, std::string("page-settings-") + (unlocked ? "unlocked" : "locked") + suffix(), references, pictures));
    }
}

// Three tests in two appearances make six runs and, with two pictures from the page settings,
// eight comparisons.
INSTANTIATE_TEST_SUITE_P(Appearances, PaletteSnapshots, ::testing::Values(Appearance::light, Appearance::dark));
