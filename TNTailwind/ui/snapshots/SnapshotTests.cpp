// Pictures of the theme panes, light and dark, compared with the references kept in tests/snapshots: the
// spacing pane with a hovered row, a dimmed base row and the gauges; a border pane in base-editing mode; the
// screen editor; the shadow editor with two outer and one inner layer, once in the middle of a drag with Shift;
// the column of five layer swatches with the selection rings.

#include "support/PaneFixture.h"
#include "support/ShadowFixture.h"

#include <TNTailwindUI/ScreenEditorView.h>
#include <TNTailwindUI/ShadowEditor.h>
#include <TNTailwindUI/ThemeListEditorView.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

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

namespace {

std::shared_ptr<Shadow> threeLayerShadow(ZelvoTheme& theme)
{
    auto shadow = theme.addShadow();
    shadow->name = "md";
    shadow->shadows = { themeLayer(false, 0, 10, 20, { 0, 0, 0, 0.35 }), themeLayer(false, -12, -6, 8, { 0.1, 0.3, 0.9, 0.6 }),
        themeLayer(true, 4, 4, 12, { 0.9, 0.2, 0.1, 0.5 }) };
    return shadow;
}

void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers)
{
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

}

TEST_P(Snapshots, ShadowEditor)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    EditedShadow edited(threeLayerShadow(*theme));
    edited.model->select(edited.model->shadows.value()[0]);
    ShadowView view(edited.themeShadow, edited.model, theme);
    view.resize(560, 420);
    view.show();
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(view, "shadow-editor" + suffix(), references, pictures));

    // Half-way through a drag with Shift: the layer, its handle and "X", "Y" on the step of 2.
    auto& preview = *view.editor()->preview();
    QPointF handle = preview.handleCentre();
    mouse(preview, QEvent::MouseButtonPress, handle, Qt::ShiftModifier);
    mouse(preview, QEvent::MouseMove, handle + QPointF(31, -20), Qt::ShiftModifier);
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(view, "shadow-editor-shift-drag" + suffix(), references, pictures));
    mouse(preview, QEvent::MouseButtonRelease, handle + QPointF(31, -20), Qt::ShiftModifier);
}

TEST_P(Snapshots, ShadowLayerColumn)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    auto shadow = theme->addShadow();
    shadow->shadows = { themeLayer(false, 0, 1, 2, { 0, 0, 0, 1 }), themeLayer(false, 0, 1, 2, { 0.9, 0.2, 0.1, 1 }),
        themeLayer(true, 0, 1, 2, { 0.1, 0.6, 0.2, 1 }), themeLayer(false, 0, 1, 2, { 0.1, 0.3, 0.9, 1 }),
        themeLayer(false, 0, 1, 2, { 1, 1, 1, 1 }) };
    EditedShadow edited(shadow);
    edited.model->select(edited.model->shadows.value()[2]);
    ShadowLayerList list(edited.model, theme);
    list.resize(40, 160);
    list.show();
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(list, "shadow-layer-column" + suffix(), references, pictures));
}

INSTANTIATE_TEST_SUITE_P(Appearances, Snapshots, ::testing::Values(Appearance::light, Appearance::dark));
