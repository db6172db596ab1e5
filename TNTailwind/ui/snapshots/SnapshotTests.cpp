// Pictures of the theme panes, light and dark, compared with the references kept in tests/snapshots: the
// spacing pane with a hovered row, a dimmed base row and the gauges; a border pane in base-editing mode; the
// screen editor.

#include "support/PaneFixture.h"

#include <TNTailwindUI/ScreenEditorView.h>
#include <TNTailwindUI/ThemeListEditorView.h>

#include <QCursor>

#include <gtest/gtest.h>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;

namespace {

const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNTailwind/ui/tests/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNTailwindUI";

class Snapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        application();
        setAppearance(GetParam());
        // Under an X server the pointer is real: kept off the panes, so only the row a test enters is hovered.
        QCursor::setPos(1020, 760);
    }
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

}

TEST_P(Snapshots, SpacingPane)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    theme->addSpacing(std::make_shared<Spacing>("gutter", 1.5));
    theme->addSpacing(std::make_shared<Spacing>("4", 1.25)); // dims the base row "4"
    SpacingEditorView view(theme);
    view.resize(760, 740); // down to the dimmed base row "4" and the next
    view.show();
    processEventsFor(1);
    auto* hovered = view.rowWidget(theme->spacings.value()[0]->id);
    sendEnter(*hovered);
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(view, "spacing-pane" + suffix(), references, pictures));
}

TEST_P(Snapshots, BorderPaneInBaseEditingMode)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    theme->baseBorderWidths = steps<BorderWidth>({ { "DEFAULT", 0.0625 }, { "2", 0.125 }, { "4", 0.25 } });
    theme->addBorderWidth(std::make_shared<BorderWidth>("thick", 0.5));
    theme->canEditBaseSettings = true;
    BorderWidthEditorView view(theme);
    view.resize(760, 480);
    view.show();
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(view, "border-width-base-editing" + suffix(), references, pictures));
}

TEST_P(Snapshots, ScreenEditor)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    theme->screen("md")->units = Screen::Units::px;
    ScreenEditorView view(theme);
    view.resize(820, 420);
    view.show();
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(view, "screen-editor" + suffix(), references, pictures));
}

INSTANTIATE_TEST_SUITE_P(Appearances, Snapshots, ::testing::Values(Appearance::light, Appearance::dark));
