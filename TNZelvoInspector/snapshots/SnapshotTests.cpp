// Pictures of the item label in each marker state and modified, and of a row in global-override mode, light and
// dark, compared with the references kept in tests/view/snapshots.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/view/InspectorLabel.h>
#include <TNZelvoInspector/view/ItemView.h>

#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;
using namespace TNZelvoUITesting;

namespace {

// Makes models in chosen states of linking, overriding, own value and modification, binds labels
// to them and compares how the labels look. A scene owns the environment, the contexts and the
// models, so it is declared before the widgets in each test and outlives them. Its model method
// turns a few flags into contexts and values, and bindLabel then connects one label to the result.
// The second test binds a whole row and its label to the same override handler.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoInspector/tests/view/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNZelvoInspector";

// Holds what the bound labels and rows depend on for the length of a test. Members are destroyed
// in reverse order: models first, then contexts and registry, the environment last.
struct Scene {
    InspectorEnvironment environment;
    ModelRegistry registry;
    std::vector<std::shared_ptr<Context>> contexts;
    std::vector<std::shared_ptr<ItemContextModel>> models;

    Scene() { TestKindModel::registerIn(registry); }

    /// A model of "align" at screen "md" over its own context.
    std::shared_ptr<ItemContextModel> model(bool linked, bool overridden, std::optional<std::string> ownValue, bool modified,
        bool isResponsive = true)
    {
        // Each call makes its own three contexts, so the rows of a test do not share values. They
        // are kept in contexts even when the parent is not linked.
        auto parent = Context::make();
        auto context = Context::make();
        auto defaults = Context::make();
        contexts.insert(contexts.end(), { parent, context, defaults });
        if (linked)
            context->setParentContext(parent);
        if (overridden)
            context->overrideProperty("align");
        // With an own value the property is stored per screen, and "sm" and "md" differ in effect
        // because the screen sent below is "md": only the second belongs to the current screen.
        // Without one it is a plain string: "right" if modified, otherwise "left".
        auto value = ownValue ? responsive({ { *ownValue, "x" }, { "base", "left" } }) : ContextValue::string(modified ? "right" : "left");
        context->setValue<std::optional<ContextValue>>("align", value);
        // Being modified comes from comparing with this default. A modified model without an own
        // value has "right" against "left"; an unmodified one gets the very value stored above, so
        // the two are equal.
        defaults->setValue<std::optional<ContextValue>>("align", modified ? ContextValue::string("left") : value);
        environment.screenId.send("md");
        auto params = environment.params(segmentedProperty("align", isResponsive), context);
        // Has to be set before makeItemModel, which takes params as they are at that moment.
        params.defaultContext = defaults;
        auto made = makeItemModel(params, registry);
        models.push_back(made);
        return made;
    }
};

// Each field is assigned before the bind call that uses it: first the model, then the two handlers
// taken from that model. Calling a bind earlier would connect the label to whatever the field held
// before. The label needs the model for its modified look and the handlers for its markers.
void bindLabel(InspectorLabel& label, const std::shared_ptr<ItemContextModel>& model, const QString& text)
{
    label.setText(text);
    label.itemModel = model;
    label.bindItemModel();
    label.updateModifiedAppearance();
    label.responsiveHandler = model->responsiveHandler;
    label.bindResponsiveHandler();
    label.overrideHandler = model->overrideHandler;
    label.bindOverrideHandler();
}

// Runs each test in the appearance given as its parameter and restores light when the test ends.
class Snapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        application();
        setAppearance(GetParam());
    }
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

}

TEST_P(Snapshots, LabelStates)
{
    Scene scene;
    QWidget column;
    column.setAutoFillBackground(true);
    // Six rows of 24 make 144. Labels are 20 high and start at y 2, so the last one runs from 122
    // to 142 and fits.
    column.resize(120, 6 * 24);
    struct Row {
        const char* title;
        bool linked, overridden;
        std::optional<std::string> own;
        bool modified;
        bool responsive;
    };
    // The fields after the title are passed on to Scene::model in the same order. "Inherited"
    // differs from "Own value" only in storing its value for "sm" while the current screen is
    // "md".
    const Row rows[] = {
        { "Plain", false, false, std::nullopt, false, false },
        { "Inherited", false, false, "sm", false, true },
        { "Own value", false, false, "md", false, true },
        { "Following", true, false, std::nullopt, false, false },
        { "Overridden", true, true, "md", false, true },
        { "Modified", false, false, std::nullopt, true, false },
    };
    int y = 2;
    for (const auto& row : rows) {
        auto* label = new InspectorLabel(&column);
        label->setGeometry(4, y, 102, 20);
        bindLabel(*label, scene.model(row.linked, row.overridden, row.own, row.modified, row.responsive), row.title);
        y += 24;
    }
    // One drain after the last label is bound serves all six, since they share the scene's
    // environment.
    scene.environment.drain();
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(column, "label-states" + suffix(), references, pictures));
}

TEST_P(Snapshots, RowInGlobalOverrideMode)
{
    Scene scene;
    // Linked to a parent and overridden, with no own value and not modified, so the stored value
    // is the plain string "left" and equals the default.
    auto model = scene.model(true, true, std::nullopt, false);
    InspectorItemVC row;
    row.setAutoFillBackground(true);
    row.resize(300, 30);
    auto* field = new QLineEdit("Centre");
    row.layoutLabelAndContent(field, InspectorItemVC::TrailingInset::on);
    bindLabel(*row.label, model, "Align");
    // The row takes the same handlers as its label, so both follow one state. Only the override
    // handler is bound on the row itself.
    row.responsiveHandler = model->responsiveHandler;
    row.overrideHandler = model->overrideHandler;
    row.bindOverrideHandler();
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(row, "row-global-override" + suffix(), references, pictures));
}

// The parameter also reaches the picture name through suffix(), so the two runs compare with
// different references.
INSTANTIATE_TEST_SUITE_P(Appearances, Snapshots, ::testing::Values(Appearance::light, Appearance::dark));
