/*
 * Covers the models that show a list of inputs, numbers or colours, and the model for one text
 * over several rows. Each is built from a property through the registry, reads its values from the
 * context, and sends writes to the page with a title and an edit phase. Because the page here only
 * records the calls, a test that wants a changed value sets it in the context itself and then
 * checks the announcement and the value.
 */
#include "support/ControlProperties.h"

#include <TNZelvoInspector/ColorsContextModel.h>
#include <TNZelvoInspector/InputsContextModel.h>
#include <TNZelvoInspector/MultiContextModel.h>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;

namespace {

struct ListFixture {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    ModelRegistry registry;

    ListFixture() { registerBuiltins(registry); }

    // The result is null if the registry built another type than the one asked for. With withPage
    // false the model gets no page at all, which the toggle test relies on.
    template <class Model>
    std::shared_ptr<Model> model(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property, bool withPage = true)
    {
        auto made = makeContextModel(environment.params(std::move(property), context, withPage ? page : nullptr, { std::make_shared<TestNode>() }),
            registry);
        return std::dynamic_pointer_cast<Model>(made);
    }
};

}

// Inputs and numbers share one rule: 21 for the row, and 12 more as soon as one item has a
// subtitle that is not empty. A single subtitle among three items already gives 33, and an empty
// list keeps 21.
TEST(InputsAndNumbers, HeightsFollowTheSubtitles)
{
    struct Row {
        const char* description;
        std::vector<SubItem> items;
        double height;
    };
    const Row rows[] = {
        { "three without subtitles", { { "a" }, { "b" }, { "c" } }, 21 },
        { "one with a subtitle", { { "a" }, { "b", "Width" }, { "c" } }, 33 },
        { "an empty subtitle counts as none", { { "a", "" } }, 21 },
        { "none at all", {}, 21 },
    };
    for (const auto& row : rows) {
        ListFixture fixture;
        EXPECT_EQ(fixture.model<InputsContextModel>(listProperty("inputs", row.items))->height(250), row.height) << "inputs: " << row.description;
        EXPECT_EQ(fixture.model<NumbersContextModel>(listProperty("numbers", row.items))->height(250), row.height) << "numbers: " << row.description;
    }
}

TEST(InputsAndNumbers, ValuesAtThePrefixAndWrites)
{
    ListFixture fixture;
    fixture.context->setValue<std::string>("a", "plain");
    ResponsiveContextValue width;
    width.setFloat("base", 12.5f);
    width.setFloat("md", 40);
    fixture.context->setValue<std::optional<ContextValue>>("w", ContextValue::responsive(width));
    // The screen is lg, for which nothing is stored, so the number has to fall back to the nearest
    // smaller screen with a value: md with 40, not base with 12.5.
    fixture.environment.screenId.send("lg");

    auto inputs = fixture.model<InputsContextModel>(listProperty("inputs", { { "a" } }));
    auto& input = *inputs->inputModels()[0];
    EXPECT_EQ(input.value(), "plain") << "a plain string shows as the base value";
    // The phase passes through to the page unchanged, which lets it tell typing in progress from a
    // finished edit. The plain string becomes a responsive value with the new text at base.
    input.setValue("typed", EditPhase::changing);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].phase, EditPhase::changing);
    EXPECT_EQ(fixture.page->calls[0].title, "Size");
    EXPECT_EQ(fixture.page->calls[0].value->payload<ResponsiveContextValue>()->stringValue("base"), "typed");

    auto numbers = fixture.model<NumbersContextModel>(listProperty("numbers", { { "w" } }));
    auto& number = *numbers->numberModels()[0];
    EXPECT_EQ(number.value(), 40) << "lg inherits md";
    fixture.page->calls.clear();
    // Clearing the number writes 0 at md, the prefix its shown value came from, and not at lg. The
    // base value of 12.5 must survive, and a call without a phase counts as committed.
    number.setValue(std::nullopt);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    auto sent = *fixture.page->calls[0].value->payload<ResponsiveContextValue>();
    EXPECT_EQ(sent.floatValue("md"), 0) << "an absent number stores 0 at the shown prefix";
    EXPECT_EQ(sent.floatValue("base"), 12.5f);
    EXPECT_EQ(fixture.page->calls[0].phase, EditPhase::committed);
}

// The three kinds are built while the rule is true and gathered through their common base class.
// One change of mode must then disable the sub-models of each list.
TEST(InputsAndNumbers, EnabledReachesEverySubModel)
{
    ListFixture fixture;
    fixture.context->setValue<std::string>("mode", "rich");
    auto inputs = fixture.model<InputsContextModel>(listProperty("inputs", { { "a" }, { "b" } }, true, true));
    auto numbers = fixture.model<NumbersContextModel>(listProperty("numbers", { { "c" }, { "d" } }, true, true));
    auto colors = fixture.model<ColorsContextModel>(listProperty("colors", { { "e" }, { "f" } }, true, true));
    std::vector<std::shared_ptr<SubContextModel>> all;
    for (auto* list : std::initializer_list<ListContextModelBase*> { inputs.get(), numbers.get(), colors.get() }) {
        auto subs = list->subModels();
        all.insert(all.end(), subs.begin(), subs.end());
    }
    for (const auto& sub : all)
        EXPECT_TRUE(sub->enabled());
    fixture.context->setValue<std::string>("mode", "plain");
    for (const auto& sub : all)
        EXPECT_FALSE(sub->enabled()) << sub->propertyName();
}

// Without a page no request can be recorded, but the global toggle still announces once for each
// of the two inputs. The responsive toggle stays silent because the property is not responsive.
TEST(InputsAndNumbers, TogglesWithoutAPageStillAnnounce)
{
    ListFixture fixture;
    auto inputs = fixture.model<InputsContextModel>(listProperty("inputs", { { "a" }, { "b" } }, false), false);
    int announced = 0;
    std::vector<Platform::AnyCancellable> tokens;
    for (const auto& sub : inputs->inputModels())
        tokens.push_back(sub->valueDidChange.sink([&] { ++announced; }));
    inputs->toggleGlobalOverride();
    EXPECT_EQ(announced, 2) << "each override handler reports a change";

    announced = 0;
    inputs->toggleResponsiveOverride();
    EXPECT_EQ(announced, 0) << "not responsive: nothing changes";
}

TEST(ColorsContextModel, HeightsEntriesAndWrites)
{
    ListFixture fixture;
    // An empty list still takes the plain height of 24; one subtitle below raises it by 12 to 36,
    // and the empty one of fg does not count.
    auto empty = fixture.model<ColorsContextModel>(listProperty("colors", {}));
    EXPECT_TRUE(empty->colorModels().empty());
    EXPECT_EQ(empty->height(200), 24);

    auto colors = fixture.model<ColorsContextModel>(listProperty("colors", { { "fg", "" }, { "bg", "Background" } }, false, false, "Colours"));
    EXPECT_EQ(colors->height(200), 36);
    const auto& wells = colors->colorModels();
    ASSERT_EQ(wells.size(), 2u);
    EXPECT_EQ(wells[0]->subtitle(), "");
    EXPECT_EQ(wells[1]->subtitle(), "Background");
    // With nothing stored for fg the well shows opaque black.
    EXPECT_EQ(wells[0]->value(), (Platform::Color { 0, 0, 0, 1 }));

    const Platform::Color red { 1, 0, 0, 0.5 };
    wells[1]->setValue(red, EditPhase::committed);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].propertyName, "bg");
    EXPECT_EQ(fixture.page->calls[0].title, "Colours");
    EXPECT_EQ(fixture.page->calls[0].value, ContextValue::color(red)) << "plain, not responsive";
    EXPECT_FALSE(fixture.page->calls[0].dataCollectionId);

    // Subscribing after the write above keeps that write out of the count, so the 1 below comes
    // from the change in the context.
    int announced = 0;
    auto token = wells[1]->valueDidChange.sink([&] { ++announced; });
    fixture.context->setValue<Platform::Color>("bg", red);
    EXPECT_EQ(announced, 1) << "a change made by the host";
    EXPECT_EQ(wells[1]->value(), red);
}

// The height is the number of rows times rowHeight: 5 times 14 gives 70, and 5 times 16 gives 80.
TEST(MultiContextModel, HeightsAndValues)
{
    ListFixture fixture;
    auto model = fixture.model<MultiContextModel>(multiProperty(5));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->height(200), 70);
    model->rowHeight = 16;
    EXPECT_EQ(model->height(200), 80);
    // Changed on the first model so that the next line can show the row height is kept per model:
    // 4 rows in a new one give 4 times 14, or 56.
    model->rowHeight = 17;
    EXPECT_EQ(fixture.model<MultiContextModel>(multiProperty(4))->height(200), 56) << "a new model starts at 14 a row";

    // The text is stored as a plain string at first and as a responsive value later; value() has
    // to read both forms.
    fixture.context->setValue<std::string>("text", "old plain text");
    auto text = fixture.model<MultiContextModel>(multiProperty(3));
    EXPECT_EQ(text->value(), "old plain text");
    int announced = 0;
    auto token = text->valueDidChange.sink([&] { ++announced; });
    text->setValue("new", EditPhase::changing);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].phase, EditPhase::changing);
    EXPECT_EQ(fixture.page->calls[0].propertyName, "text");
    fixture.context->setValue<std::optional<ContextValue>>("text", responsive({ { "base", "new" } }));
    EXPECT_GE(announced, 1);
    EXPECT_EQ(text->value(), "new");
}
