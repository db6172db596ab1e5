// Pictures of the theme controls, light and dark, compared with the references in tests/snapshots: a column of
// colour strips (at rest, hovered, mid-drag, no colour, disabled, read-only); the colour chooser full, filtered
// and with nothing matching; the spacing control in theme mode unlinked and in custom mode with both links.

#include "support/PaneFixture.h"

#include <TNTailwindUI/InspectorColorView.h>
#include <TNTailwindUI/ThemeColorChooserVC.h>
#include <TNTailwindUI/TypographySpacingView.h>

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;
using TNZelvoExtensions::Brightness;

namespace {

// The same two folders as for the other theme pictures, so a picture name has to be unique among
// them.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNTailwind/ui/tests/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNTailwindUI";

// Fixture for single controls, which the tests place on a plain panel instead of showing a whole
// pane.
class ControlSnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        // Creates the application before the appearance and the panels, which are widgets and
        // depend on it.
        application();
        setAppearance(GetParam());
        QCursor::setPos(1020, 760);
    }
    // Leaves light behind, whichever appearance the run has used.
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

// Delivers a mouse event directly and synchronously, with no modifier keys. The strip's move
// handler goes by the press it has stored, not by the buttons in the event, so a press has to be
// sent first.
void mouse(QWidget& widget, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Gives the theme three custom strips and one base strip, whose names are what the chooser's
// filter works on.
std::shared_ptr<ZelvoTheme> paletteTheme(PaneEnvironment& environment)
{
    auto theme = environment.theme();
    theme->colorStrips = { std::make_shared<ColorStrip>("Brand", "#336699"), std::make_shared<ColorStrip>("accent", "#CC5522"),
        std::make_shared<ColorStrip>("Forest", "#2E8B57") };
    theme->baseColorStrips = { std::make_shared<ColorStrip>("red", "#E11D48") };
    return theme;
}

}

TEST_P(ControlSnapshots, ColorStrips)
{
    PaneEnvironment environment;
    auto theme = paletteTheme(environment);
    QWidget panel;
    panel.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    // The six models share this strip, but each has its own shade and flags, so a change to one
    // row leaves the others as they are.
    auto brand = theme->colorStrips.value()[0];
    std::vector<std::shared_ptr<InspectorColorModel>> models;
    std::vector<InspectorColorStripView*> views;
    for (int i = 0; i < 6; ++i) {
        models.push_back(std::make_shared<InspectorColorModel>(brand, i == 0 ? Brightness::threeHunred : Brightness::fiveHunred));
        // There is no undo stack: HostUndoGroup then skips its work, and the drag below runs
        // without it. The panel owns the views.
        auto* view = new InspectorColorStripView(models.back(), nullptr, &panel);
        view->setFixedSize(200, 24);
        column->addWidget(view);
        views.push_back(view);
    }
    // Rows 3, 4 and 5 are changed through their models after the views exist, so the picture also
    // shows that the views follow their models.
    models[3]->chooseColorStrip(ColorStrip::none());
    models[4]->enabled = false;
    models[5]->readOnly = true;
    // Six strips of 24, five gaps of 8 and margins of 10 above and below: 144 + 40 + 20 = 204. The
    // width is 200 plus two margins of 10.
    panel.resize(220, 6 * 24 + 5 * 8 + 20);
    panel.show();
    processEventsFor(10);
    // In a control 200 wide the swatches span x from 2 to 180, so x = 60 falls on them and counts
    // as hovering; the chevron's area would not.
    sendEnter(*views[1], QPoint(60, 12));
    // The thumb's rectangle exists only once the strip is laid out, enabled, editable and has a
    // colour. Row 2 meets this after show(), so the optional is read without a check.
    double centre = views[2]->thumbRect()->center().x();
    mouse(*views[2], QEvent::MouseButtonPress, { centre, 12 });
    // Forty pixels is well over the 0.1 that separates a drag from a click.
    mouse(*views[2], QEvent::MouseMove, { centre + 40, 12 });
    processEventsFor(10);
    EXPECT_TRUE(matchesSnapshot(panel, "color-strips" + suffix(), references, pictures));
    // The button is released only after the picture, which therefore shows the thumb still in the
    // drag.
    mouse(*views[2], QEvent::MouseButtonRelease, { centre + 40, 12 });
}

TEST_P(ControlSnapshots, ColorChooser)
{
    PaneEnvironment environment;
    auto theme = paletteTheme(environment);
    QWidget panel;
    panel.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&panel);
    row->setContentsMargins(10, 10, 10, 10);
    std::vector<ThemeColorChooserVC*> choosers;
    // No filter lists everything; "re" occurs in "red" and in "Forest"; "zzz" occurs in none of
    // the four names and gives the empty result.
    for (std::optional<std::string> filter : { std::optional<std::string>(), std::optional<std::string>("re"), std::optional<std::string>("zzz") }) {
        auto* chooser = new ThemeColorChooserVC(&panel);
        chooser->setTheme(theme);
        chooser->setFilter(filter);
        row->addWidget(chooser);
        choosers.push_back(chooser);
    }
    // The panel is sized after the three choosers are in the row, so it takes their preferred
    // sizes.
    panel.adjustSize();
    panel.show();
    processEventsFor(10);
    // A focused field's caret blinks: the picture is taken without one.
    for (auto* chooser : choosers)
        chooser->searchField()->clearFocus();
    processEventsFor(10);
    EXPECT_TRUE(matchesSnapshot(panel, "color-chooser" + suffix(), references, pictures));
}

TEST_P(ControlSnapshots, SpacingControl)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    QWidget panel;
    panel.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&panel);
    row->setContentsMargins(10, 10, 10, 10);
    // Theme mode refers to spacings by id. Only top and left are set, so the picture also has
    // sides for which the test chooses nothing.
    auto themeMode = std::make_shared<TypographyEditor::SpacingModel>();
    themeMode->theme = theme;
    themeMode->topSpacingId = "4";
    themeMode->leftSpacingId = "2";
    auto customMode = std::make_shared<TypographyEditor::SpacingModel>();
    customMode->theme = theme;
    customMode->useCustomSpacing = true;
    // Both values of a pair are set equal before the links are switched on, so the picture does
    // not hinge on which side a link would copy from.
    customMode->top = 12;
    customMode->bottom = 12;
    // A negative value, so the picture covers the minus sign too.
    customMode->left = -5;
    customMode->right = -5;
    customMode->linkVertical = true;
    customMode->linkHorizontal = true;
    row->addWidget(new Typography::SpacingView(themeMode, nullptr, &panel));
    row->addWidget(new Typography::SpacingView(customMode, nullptr, &panel));
    panel.adjustSize();
    panel.show();
    processEventsFor(10);
    EXPECT_TRUE(matchesSnapshot(panel, "spacing-control" + suffix(), references, pictures));
}

// Three tests in two appearances, one picture each: six comparisons.
INSTANTIATE_TEST_SUITE_P(Appearances, ControlSnapshots, ::testing::Values(Appearance::light, Appearance::dark));
