/*
 * Checks the shadow editor model with a fake colour well and panel, and then the context model
 * that keeps a shadow value for a page element. The editor works on mutable layers and publishes a
 * fresh value through `shadowValueChanged` when they change; the last test feeds such a value into
 * the context model, which decides whether it goes to the page. Layer ids carry the comparison
 * between values, so several checks depend on when new ids appear. Publications and page calls are
 * counted, which makes the order of steps inside a test matter.
 */
#include "support/NewKindModels.h"
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/ShadowModel.h>
#include <TNZelvoInspector/ThemeShadowContextModel.h>

#include <TNTailwind/theme/ColorStrip.h>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::TNThemeShadowValue;

namespace {

/// A well and panel the test drives: `setColor` is the program's, `pick` the user's.
struct FakeWell final : TNTailwind::EditorColorWell {
    Platform::Color shown;
    int activations = 0;
    // There is a single slot, so a later `observeColor` replaces the earlier handler, and
    // cancelling a token empties the slot whichever handler is in it.
    std::function<void()> observer;
    Platform::Color color() const override { return shown; }
    void setColor(const Platform::Color& color) override { shown = color; }
    void activate(bool) override { ++activations; }
    Platform::AnyCancellable observeColor(std::function<void()> handler) override
    {
        observer = std::move(handler);
        // The token captures a raw `this`, so it has to be released while the well is still alive.
        return Platform::AnyCancellable([this] { observer = nullptr; });
    }
};

struct FakePanel final : TNTailwind::EditorColorPanel {
    Platform::Color picked { 1, 0, 0, 1 };
    Platform::Color color() const override { return picked; }
};

// Member order matters: the model is built from the well and panel above it. `sub` comes last so
// that it is destroyed first, before the `published` vector its closure appends to.
struct ShadowFixture {
    std::shared_ptr<FakeWell> well = std::make_shared<FakeWell>();
    std::shared_ptr<FakePanel> panel = std::make_shared<FakePanel>();
    std::shared_ptr<ShadowModel> model = ShadowModel::make(well, panel);
    std::vector<TNThemeShadowValue> published;
    Platform::AnyCancellable sub = model->shadowValueChanged.sink([this](const TNThemeShadowValue& value) { published.push_back(value); });
};

// Builds an opaque black layer without a colour strip, at the given position. `round` selects the
// coarse grid in `ShadowModel::position`.
std::shared_ptr<ShadowModel::Shadow> layer(double x, double y, bool round = false)
{
    auto made = std::make_shared<ShadowModel::Shadow>(false, Platform::Color { 0, 0, 0, 1 }, std::nullopt, 15, x, y);
    made->round = round;
    return made;
}

}

TEST(InspectorShadowModel, PositionsSnapAndStayInRange)
{
    struct Row {
        double x;
        bool round;
        double drag;
        double expected;
    };
    // The fine grid has steps of 0.1 and the coarse one steps of 2, with halves going away from
    // zero: -0.05 becomes -0.1, and 3 is 1.5 coarse steps, so it becomes 4. The last row starts at
    // 0 and drags by 1, half a coarse step, which lands on 2. Values beyond 50 either way stop at
    // the limit.
    const Row rows[] = {
        { 12.345, false, 0, 12.3 },
        { -0.05, false, 0, -0.1 },
        { 51, false, 0, 50 },
        { -60, false, 0, -50 },
        { 12.345, true, 0, 12 },
        { 3, true, 0, 4 },
        { 0, true, 1, 2 },
    };
    for (const auto& row : rows) {
        auto subject = layer(row.x, row.x, row.round);
        auto [x, y] = ShadowModel::position(*subject, row.drag, row.drag);
        EXPECT_DOUBLE_EQ(x, row.expected) << row.x << (row.round ? " coarse" : " fine");
        EXPECT_DOUBLE_EQ(y, row.expected);
    }
}

TEST(InspectorShadowModel, DefaultAddedAndRemovedLayers)
{
    ShadowFixture fixture;
    auto& model = *fixture.model;
    EXPECT_TRUE(fixture.published.empty()) << "nothing published before a change";
    EXPECT_EQ(model.editor->size.value(), 80);
    ASSERT_EQ(model.shadows().size(), 1u);
    auto first = model.shadows()[0];
    EXPECT_EQ(first->color.value(), (Platform::Color { 0, 0, 0, 0.3 }));
    EXPECT_EQ(first->radius.value(), 15);
    EXPECT_EQ(first->y.value(), 3);
    EXPECT_EQ(model.selectedShadow(), first);

    model.themeShadowName = std::nullopt;
    model.addShadow();
    ASSERT_EQ(model.shadows().size(), 2u);
    auto added = model.shadows()[1];
    EXPECT_EQ(added->color.value(), (Platform::Color { 0, 0, 0, 1 })) << "an added layer is opaque black";
    EXPECT_EQ(model.selectedShadow(), added);
    ASSERT_FALSE(fixture.published.empty());
    EXPECT_EQ(fixture.published.back().shadows.size(), 2u);
    EXPECT_EQ(fixture.published.back().shadows[1]->color, (Platform::Color { 0, 0, 0, 1 })) << "the new layer ends the value";
    EXPECT_NE(fixture.published.back().shadows[0]->id, first->id) << "published layers carry new ids";

    // Green is the colour of neither layer, so the well can only show the first layer's colour
    // afterwards if the model wrote it there.
    fixture.well->shown = Platform::Color { 0, 1, 0, 1 };
    model.removeShadow(*added);
    EXPECT_EQ(model.selectedShadow(), first) << "the first remaining layer is selected";
    EXPECT_EQ(fixture.well->shown, first->color.value()) << "and the well rebound to it";

    // Emptying the record here lets the count below cover `setShadows` alone.
    fixture.published.clear();
    model.setShadows({});
    EXPECT_EQ(model.selectedShadow(), first) << "an empty list keeps the selection";
    ASSERT_EQ(fixture.published.size(), 1u);
    EXPECT_TRUE(fixture.published[0].shadows.empty());
}

TEST(InspectorShadowModel, PanelColoursAndThemeColours)
{
    InspectorEnvironment environment;
    ShadowFixture fixture;
    auto& model = *fixture.model;
    auto theme = environment.theme;
    auto red = std::make_shared<TNTailwind::ColorStrip>("Red", "#ff0000");
    theme->colorStrips = { red };
    model.setTheme(theme);
    auto outer = layer(0, 3);
    auto inner = layer(0, 3);
    inner->inner = true;
    model.setShadows({ outer, inner });
    outer->colorId = red->id;
    inner->colorId = red->id;
    // The layer still stores black while the strip is red, so the two possible answers differ.
    EXPECT_EQ(outer->resolvedColor(theme.get()), theme->colorStrip(red->id)->color.value()) << "a resolving strip colours the outer previews";
    // Of the two layers only the inner one goes into this style, hence a single entry.
    auto fill = model.makeInnerShadowStyle(0, 0);
    ASSERT_EQ(fill.shadows.size(), 1u);
    EXPECT_EQ(fill.shadows[0].color, inner->color.value()) << "inner shadows keep the stored colour";

    model.editColor(outer);
    EXPECT_EQ(fixture.well->activations, 1);
    fixture.published.clear();
    ASSERT_TRUE(fixture.well->observer);
    // A copy: the colour change rebinds the well, which drops the observer it is running.
    auto pick = fixture.well->observer;
    // The handler takes no argument, so the model has to fetch the colour from the panel. The
    // layer was black before, so finding the panel's red in it proves the fetch.
    pick();
    EXPECT_FALSE(outer->colorId.value()) << "a panel colour detaches the layer from its strip";
    EXPECT_EQ(outer->color.value(), fixture.panel->picked);
    EXPECT_EQ(fixture.published.size(), 2u) << "one for the cleared strip, one for the colour";
}

TEST(ThemeShadowModel, WritesHeightsAndHover)
{
    InspectorEnvironment environment;
    ModelRegistry registry;
    registerBuiltins(registry);
    registerNewKinds(registry);
    auto page = std::make_shared<TestPage>();
    auto context = Context::make();
    // The page and the model share one context, so what the page stores is what the model reads
    // next.
    page->store = context;
    auto shadowProperty = property(
        R"({"identifier":"S","title":"Shadow","responsive":true,"kind":"themeShadow","themeShadow":{"propertyName":"shadow","mode":"box"}})");
    auto model = std::dynamic_pointer_cast<ThemeShadowContextModel>(
        makeItemModel(environment.params(shadowProperty, context, page, { std::make_shared<TestNode>() }), registry));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->height(300), 22) << "no stored value reads as the named default";
    EXPECT_EQ(model->currentShadowValue().themeShadowName, "md");
    int heightChanges = 0;
    // The subscription is held in a local because the handler would be dropped with it.
    auto heightSub = model->heightChangedSubject()->sink([&] { ++heightChanges; });

    auto stored = model->currentShadowValue();

    auto editor = ShadowModel::make();
    std::optional<TNThemeShadowValue> published;
    auto sub = editor->shadowValueChanged.sink([&](const TNThemeShadowValue& value) { published = value; });
    // Turning the stored value into editor layers and publishing them again gives the layers new
    // ids, even though nothing visible was edited.
    editor->setShadows(ShadowModel::layers(stored));
    ASSERT_TRUE(published);
    // With the name made equal to the stored one, only the layer ids are left to tell the two
    // values apart.
    published->themeShadowName = "md";
    model->setCurrentShadowValue(*published);
    EXPECT_EQ(page->calls.size(), 1u) << "an editor value with layers has new ids: never equal";
    EXPECT_EQ(heightChanges, 0) << "still named";

    // A value without a name counts as custom, which moves the height from 22 to 136 and gives the
    // first height change.
    TNThemeShadowValue custom(std::nullopt, published->shadows);
    model->setCurrentShadowValue(custom);
    EXPECT_EQ(model->height(300), 136);
    EXPECT_EQ(heightChanges, 1);
    model->setCurrentShadowValue(model->currentShadowValue());
    EXPECT_EQ(page->calls.size(), 2u) << "an equal value (same name and layer ids) reaches no host";
    model->currentShadowValue();
    EXPECT_EQ(heightChanges, 1) << "reading the same kind of value fires nothing";
    // This removes the value directly in the context, past the page and the model's setter. The
    // read that follows finds the named default again, so the height returns from 136 to 22 as the
    // second change.
    context->setValue<std::optional<ContextValue>>("shadow", std::nullopt);
    model->currentShadowValue();
    EXPECT_EQ(model->height(300), 22) << "read sets the height too";
    EXPECT_EQ(heightChanges, 2);

    std::vector<std::pair<std::string, bool>> hovers;
    model->updateHoverState = [&](const std::string& name, bool hovering) { hovers.emplace_back(name, hovering); };
    // The callback receives the property name "shadow", not the item's identifier "S".
    model->responsiveHandler->updateHoverState(true);
    EXPECT_EQ(hovers, (std::vector<std::pair<std::string, bool>> { { "shadow", true } }));
}
