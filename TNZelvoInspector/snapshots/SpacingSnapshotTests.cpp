// Pictures of the four-side spacing row (theme steps, custom numbers with both axes linked, disabled) and of the
// single spacing row in both modes, light and dark, compared with the references kept in tests/view/snapshots.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/SpacingModel.h>
#include <TNZelvoInspector/ThemeSpacingContextModel.h>
#include <TNZelvoInspector/view/InspectorLabel.h>
#include <TNZelvoInspector/view/ThemeSpacingSingleVC.h>
#include <TNZelvoInspector/view/ThemeSpacingVC.h>

#include <TNZelvoUITesting/Harness.h>

#include <QApplication>

#include <gtest/gtest.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;
using namespace TNZelvoUITesting;
using TNZelvoExtensions::TNThemeSpacingValue;

namespace {

// Shows spacing rows for several stored values and compares the whole column as one picture. The
// models are made through the registry, but the row widgets are created directly and handed their
// model, label and state call by call, so there is no row registry here. Each row has a context of
// its own with the value stored under "base". The four-side rows come first and the single rows
// continue at the y where those end.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoInspector/tests/view/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNZelvoInspector";

class SpacingSnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        application();
        setAppearance(GetParam());
    }
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

// Puts mode into the JSON as it is, without escaping, so it has to be plain text such as "padding"
// or "single". The mode also decides which model class comes out, and the casts in the test depend
// on that.
std::shared_ptr<const TNElement::TNElementPropertyProtocol> spacingProperty(const std::string& mode)
{
    return property(R"({"identifier":"S","title":"Padding","responsive":true,"kind":"themeSpacing","themeSpacing":{"propertyName":"pad","mode":")"
        + mode + R"(","allowNegative":false}})");
}

}

TEST_P(SpacingSnapshots, Rows)
{
    InspectorEnvironment environment;
    ModelRegistry models;
    registerBuiltins(models);
    auto page = std::make_shared<TestPage>();
    page->recording = false;

    struct Case {
        TNThemeSpacingValue value;
        bool enabled;
    };
    // Each side names a different step, so two sides swapped in the row would show in the picture.
    TNThemeSpacingValue theme;
    theme.topSpacingId = "4";
    theme.bottomSpacingId = "8";
    theme.leftSpacingId = "2";
    theme.rightSpacingId = "12";
    TNThemeSpacingValue custom;
    custom.useCustomSpacing = true;
    // Opposite sides hold equal numbers, 10 and 10, 25 and 25, which agrees with both axes being
    // marked as linked below.
    custom.top = custom.bottom = 10;
    custom.left = custom.right = 25;
    custom.linkVertical = custom.linkHorizontal = true;
    // The last two cases hold the same value, so the enabled state is the only difference between
    // their rows.
    const Case cases[] = { { theme, true }, { custom, true }, { custom, false } };

    QWidget column;
    column.setAutoFillBackground(true);
    std::vector<std::shared_ptr<ItemContextModel>> kept;
    int y = 0;
    for (const auto& item : cases) {
        auto context = Context::make();
        ResponsiveContextValue stored;
        stored.setSpacing("base", item.value);
        context->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
        // The cast gives null if the registry makes another kind of model, and the assertion then
        // ends the test before the row uses it.
        auto model = std::dynamic_pointer_cast<ThemeSpacingContextModel>(makeItemModel(environment.params(spacingProperty("padding"), context, page), models));
        ASSERT_TRUE(model);
        auto* row = new ThemeSpacingVC(&column);
        // The model is assigned first; the theme, the current value and the enabled state are then
        // passed in by hand from what the model holds.
        row->model = model;
        row->bindLabel(model->title(), model);
        row->themeDidChange(model->theme);
        row->updateSpacingModel(model->currentSpacingValue());
        // The state goes straight to the row. The model is not told, so its own idea of being
        // enabled plays no part in this picture.
        row->enabledDidChange(item.enabled);
        row->setGeometry(0, y, 320, 95);
        y += 95;
        kept.push_back(model);
    }
    // Both rows store the step "4" as well as the custom text "1.5rem"; only useCustomSpacing
    // differs, so the picture shows which of the two each mode takes.
    for (bool customMode : { false, true }) {
        auto context = Context::make();
        TNThemeSpacingValue value;
        value.useCustomSpacing = customMode;
        value.singleId = "4";
        value.custom = "1.5rem";
        ResponsiveContextValue stored;
        stored.setSpacing("base", value);
        context->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
        auto model = std::dynamic_pointer_cast<ThemeSpacingSingleContextModel>(
            makeItemModel(environment.params(spacingProperty("single"), context, page), models));
        ASSERT_TRUE(model);
        auto* row = new ThemeSpacingSingleVC(&column);
        row->model = model;
        row->bindLabel(model->title(), model);
        // Follows the assignment of model, so the menu is built with the model already in place.
        row->rebuildMenu();
        // Rows are 22 high in steps of 30, with 4 free above and 4 below. The three rows before
        // end at 3 * 95 = 285, so these start at 289 and 319 and the column ends at 345.
        row->setGeometry(0, y + 4, 320, 22);
        y += 30;
        kept.push_back(model);
    }
    column.resize(320, y);
    column.show();
    environment.drain();
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(column, "spacing-rows" + suffix(), references, pictures));
}

// One test in two appearances: "spacing-rows-light" and "spacing-rows-dark".
INSTANTIATE_TEST_SUITE_P(Appearances, SpacingSnapshots, ::testing::Values(Appearance::light, Appearance::dark));
