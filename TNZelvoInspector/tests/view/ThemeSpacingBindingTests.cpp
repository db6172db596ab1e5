/*
 * Binds the two spacing rows through the row registry and checks what reaches them afterwards. The
 * fixture turns a JSON property and a context into a model, the registry makes the widget from its
 * kind name, and configureItem joins the two. One test rebinds a four-side row and then changes
 * the first context, to show that the old link is cut; the other checks the single row's margins
 * and menu size. Both require that binding writes nothing to the page.
 */
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/SpacingModel.h>
#include <TNZelvoInspector/ThemeSpacingContextModel.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>
#include <TNZelvoInspector/view/ThemeSpacingSingleVC.h>
#include <TNZelvoInspector/view/ThemeSpacingVC.h>
#include <TNZelvoInspector/view/InspectorLabel.h>

#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::TNThemeSpacingValue;

namespace {

// Runs as a base, ahead of the fixture's members, so Qt is ready before a test makes a widget.
struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

struct BindingFixture : ApplicationFirst {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    ModelRegistry models;
    RowRegistry rows;
    RowEnvironment rowEnvironment;

    // Both registries must be filled before a test asks for a model or for a row kind by name.
    BindingFixture()
    {
        registerBuiltins(models);
        registerBuiltinRows(rows);
    }

    // The mode decides the model's type: "single" yields a ThemeSpacingSingleContextModel, while
    // "padding" serves the four-side row.
    std::shared_ptr<ItemContextModel> model(const std::string& mode, const std::shared_ptr<Context>& context)
    {
        auto json = R"({"identifier":"S","title":"Padding","responsive":true,"kind":"themeSpacing","themeSpacing":{"propertyName":"pad","mode":")"
            + mode + R"(","allowNegative":false}})";
        return makeItemModel(environment.params(property(json), context, page), models);
    }
};

}

TEST(ThemeSpacingBinding, FourSideRowFollowsOnlyItsCurrentModel)
{
    BindingFixture fixture;
    auto first = Context::make();
    TNThemeSpacingValue value;
    value.leftSpacingId = "8";
    ResponsiveContextValue stored;
    stored.setSpacing("base", value);
    first->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
    fixture.page->store = first;
    auto firstModel = fixture.model("padding", first);

    std::unique_ptr<QWidget> widget(fixture.rows.kind("ThemeSpacingVC")->make(nullptr));
    auto& row = dynamic_cast<ThemeSpacingVC&>(*widget);
    fixture.rows.configureItem(row, firstModel, fixture.rowEnvironment);
    EXPECT_TRUE(fixture.page->calls.empty()) << "binding writes nothing";
    EXPECT_EQ(row.spacingModel()->spacingId(SpacingModel::Side::left), "8");
    EXPECT_EQ(row.label->text(), "Padding");

    // The theme's spacing changes arrive a turn later, not inside the send.
    auto other = TNTailwind::ZelvoTheme::make();
    // The row still has its old theme right after the send, which shows the delivery is queued;
    // processEvents then lets it through.
    fixture.environment.theme->spacingsChanged.send(other);
    EXPECT_NE(row.spacingModel()->theme(), other);
    QApplication::processEvents();
    EXPECT_EQ(row.spacingModel()->theme(), other);

    // Rebound to another model: the first one's value changes no longer reach the row.
    auto second = Context::make();
    auto secondModel = fixture.model("padding", second);
    fixture.rows.configureItem(row, secondModel, fixture.rowEnvironment);
    EXPECT_FALSE(row.spacingModel()->spacingId(SpacingModel::Side::left));
    // The second context is empty, so if the first model still reached the row, "12" would appear
    // where no id is expected.
    value.leftSpacingId = "12";
    stored.setSpacing("base", value);
    first->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
    // Both the environment and Qt's event queue are run dry first; otherwise a late delivery could
    // go unnoticed by the check.
    fixture.environment.drain();
    QApplication::processEvents();
    EXPECT_FALSE(row.spacingModel()->spacingId(SpacingModel::Side::left)) << "the earlier model is not heard";
    EXPECT_TRUE(fixture.page->calls.empty());
}

TEST(ThemeSpacingBinding, SingleRowPaddingsAndMenu)
{
    BindingFixture fixture;
    auto context = Context::make();
    auto model = fixture.model("single", context);
    // Set before configureItem, which carries it to the row: the plain padding reads 8 and the
    // theme margin comes out 2 larger.
    model->bottomPadding = 8;
    std::unique_ptr<QWidget> widget(fixture.rows.kind("ThemeSpacingSingleVC")->make(nullptr));
    auto& row = dynamic_cast<ThemeSpacingSingleVC&>(*widget);
    fixture.rows.configureItem(row, model, fixture.rowEnvironment);
    EXPECT_EQ(row.bottomPadding(), 8);
    EXPECT_EQ(row.themeBottomMargin(), 10);
    EXPECT_EQ(row.popupButton()->count(), int(std::dynamic_pointer_cast<ThemeSpacingSingleContextModel>(model)->items().size()));
    EXPECT_TRUE(fixture.page->calls.empty());
}
