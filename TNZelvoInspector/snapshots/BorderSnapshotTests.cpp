// Pictures of the border width and border radius rows in theme and custom mode, enabled and disabled, light and
// dark, compared with the references kept in tests/view/snapshots.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/BorderEditorModels.h>
#include <TNZelvoInspector/ThemeBorderContextModels.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/ThemeBorderVCs.h>

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/BorderStep.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>

#include <gtest/gtest.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;
using namespace TNZelvoUITesting;
using TNZelvoExtensions::TNThemeBorderRadiusValue;
using TNZelvoExtensions::TNThemeBorderWidthValue;

namespace {

// The references live in the source tree and the pictures under the build tree, so the two folders
// can't overwrite each other.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoInspector/tests/view/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNZelvoInspector";

// Each test of this fixture runs once per appearance listed at the end of the file; the appearance
// is set before the test body makes any widget.
class BorderSnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        application();
        setAppearance(GetParam());
    }
    // The appearance outlives a single test, so it goes back to light for whichever test follows a
    // dark run.
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

// `kind` is used twice, as the value of "kind" and as the key of the object with the settings:
// "themeBorderWidth" gives `"kind":"themeBorderWidth","themeBorderWidth":{"propertyName":"edge"}`.
// Both strings go in unescaped, so they must not contain quotes or backslashes.
std::shared_ptr<const TNElement::TNElementPropertyProtocol> borderProperty(const std::string& kind, const std::string& title)
{
    return property(R"({"identifier":"B","title":")" + title + R"(","responsive":true,"kind":")" + kind + R"(",")" + kind
        + R"(":{"propertyName":"edge"}})");
}

}

// Stacks eight rows in one column: two width and two radius rows enabled, then the same four
// disabled. Each value is stored in a context, turned into an item model through the registry and
// bound to a row.
TEST_P(BorderSnapshots, Rows)
{
    // The environment, registry and row environment are declared before the column, so they are
    // destroyed after the rows that were bound with them.
    InspectorEnvironment environment;
    ModelRegistry models;
    registerBuiltins(models);
    RowEnvironment rows;
    // The steps the theme mode rows name.
    environment.theme->borderWidths.set({ std::make_shared<TNTailwind::BorderWidth>("0", 0.0),
        std::make_shared<TNTailwind::BorderWidth>("DEFAULT", 0.0625), std::make_shared<TNTailwind::BorderWidth>("2", 0.125),
        std::make_shared<TNTailwind::BorderWidth>("4", 0.25) });
    environment.theme->borderRadii.set({ std::make_shared<TNTailwind::BorderRadius>("none", 0.0),
        std::make_shared<TNTailwind::BorderRadius>("md", 0.375), std::make_shared<TNTailwind::BorderRadius>("lg", 0.5),
        std::make_shared<TNTailwind::BorderRadius>("full", 624.9375) });
    auto page = std::make_shared<TestPage>();
    page->recording = false;

    // The bottom side gets no step id, so the picture also covers a side left at its default.
    TNThemeBorderWidthValue themeWidths;
    themeWidths.topBorderWidthId = "2";
    themeWidths.rightBorderWidthId = "DEFAULT";
    themeWidths.leftBorderWidthId = "4";
    // Four different widths, so that swapped sides would show in the picture.
    TNThemeBorderWidthValue customWidths;
    customWidths.useCustomBorderWidth = true;
    customWidths.top = 1;
    customWidths.right = 2;
    customWidths.bottom = 3;
    customWidths.left = 4;
    TNThemeBorderRadiusValue themeRadii;
    themeRadii.topLeftBorderRadiusId = "lg";
    themeRadii.topRightBorderRadiusId = "md";
    themeRadii.bottomRightBorderRadiusId = "full";
    TNThemeBorderRadiusValue customRadii;
    customRadii.useCustomBorderRadius = true;
    customRadii.topLeft = 8;
    customRadii.topRight = 12;
    customRadii.bottomLeft = 0;
    // Zero and a negative radius are in the picture on purpose of coverage: they sit next to the
    // ordinary 8 and 12.
    customRadii.bottomRight = -4;

    QWidget column;
    column.setAutoFillBackground(true);
    // Holds every model until the test ends, so none can go away before the picture is taken.
    std::vector<std::shared_ptr<ItemContextModel>> kept;
    int y = 0;
    for (bool enabled : { true, false }) {
        for (const auto& value : { themeWidths, customWidths }) {
            // A fresh context per row is needed because every property reads the same name,
            // "edge".
            auto context = Context::make();
            ResponsiveContextValue stored;
            stored.setBorderWidth("base", value);
            context->setValue<std::optional<ContextValue>>("edge", ContextValue::responsive(stored));
            // The cast gives null if the registry made another kind of model; the assertion then
            // ends the test before the row is bound.
            auto model = std::dynamic_pointer_cast<ThemeBorderWidthContextModel>(
                makeItemModel(environment.params(borderProperty("themeBorderWidth", "Border"), context, page), models));
            ASSERT_TRUE(model);
            auto* row = new ThemeBorderWidthVC(&column);
            row->configure(model, rows);
            row->enabledDidChange(enabled);
            row->setGeometry(0, y, 320, 110);
            // Rows are placed by hand: widths at 0 and 110, radii at 220 and 270, so the disabled
            // half starts at 320 and the column ends 640 high.
            y += 110;
            kept.push_back(model);
        }
        for (const auto& value : { themeRadii, customRadii }) {
            auto context = Context::make();
            ResponsiveContextValue stored;
            stored.setBorderRadius("base", value);
            context->setValue<std::optional<ContextValue>>("edge", ContextValue::responsive(stored));
            auto model = std::dynamic_pointer_cast<ThemeBorderRadiusContextModel>(
                makeItemModel(environment.params(borderProperty("themeBorderRadius", "Corners"), context, page), models));
            ASSERT_TRUE(model);
            auto* row = new ThemeBorderRadiusVC(&column);
            row->configure(model, rows);
            row->enabledDidChange(enabled);
            row->setGeometry(0, y, 320, 50);
            y += 50;
            kept.push_back(model);
        }
    }
    column.resize(320, y);
    column.show();
    // Pending work from binding and showing runs before the picture is compared.
    environment.drain();
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(column, "border-rows" + suffix(), references, pictures));
}

INSTANTIATE_TEST_SUITE_P(Appearances, BorderSnapshots, ::testing::Values(Appearance::light, Appearance::dark));
