// The models' share of an inspector rebuild and of one edit, each beside the bare platform work it adds to.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/GroupContextModel.h>

#include <Platform/UserDefaults.h>

#include <benchmark/benchmark.h>

using namespace TNZelvoInspectorTests;

namespace {

constexpr int groupCount = 5;
constexpr int propertiesPerGroup = 8;

/// 40 properties in 5 groups, every second one responsive, all of the test kind.
struct Element {
    std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>> groups;

    // Builds each group as JSON text and decodes it, so the properties go through the ordinary
    // decoder. Names are p, the group, an underscore and the position: g = 0 and p = 1 give
    // "p0_1", which is responsive because p is odd.
    Element()
    {
        for (int g = 0; g < groupCount; ++g) {
            std::string json = R"({"title":"Group )" + std::to_string(g) + R"(","icon":"square","properties":[)";
            for (int p = 0; p < propertiesPerGroup; ++p) {
                std::string name = "p" + std::to_string(g) + "_" + std::to_string(p);
                json += (p ? "," : "") + std::string(R"({"identifier":")") + name + R"(","title":")" + name + R"(","propertyName":")" + name
                    + R"(","responsive":)" + (p % 2 ? "true" : "false") + R"(,"kind":"segmented","segmented":{"propertyName":")" + name
                    + R"(","items":[]}})";
            }
            json += "]}";
            auto group = Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::PropertyGroup>>(std::string_view(json));
            groups.push_back(std::make_shared<TNElement::PropertyGroup::Proxy>(group));
        }
    }
};

/// Subscriptions one build makes: per property its modified-state watcher, the responsive handler's context and
/// screen subscriptions and the override handler's; per group one watcher per property.
constexpr int subscriptionsPerBuild = groupCount * propertiesPerGroup * (4 + 1);

// Holds what a build needs and outlives the models made from it. The test kind is registered here,
// before the first build() looks it up, and page->store is the context the models get, so an edit
// through the page lands where they read.
struct Rebuild {
    InspectorEnvironment environment;
    Element element;
    TNZelvoInspector::ModelRegistry registry;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    std::shared_ptr<Context> defaults = Context::make();
    std::shared_ptr<Platform::UserDefaults> settings = std::make_shared<Platform::UserDefaults>();

    Rebuild()
    {
        TestKindModel::registerIn(registry);
        environment.screenId.send("md");
        page->store = context;
        page->recording = false;
    }

    // Returns each group's header followed by its property models, in one flat list. With 5 groups
    // of 8 that is 5 * 9 = 45 entries, so index 0 is the first header and index 2 the second
    // property of that group.
    std::vector<std::shared_ptr<TNZelvoInspector::BaseContextModel>> build()
    {
        std::vector<std::shared_ptr<TNZelvoInspector::BaseContextModel>> models;
        models.reserve(groupCount * (propertiesPerGroup + 1));
        for (const auto& group : element.groups) {
            TNZelvoInspector::VCModelParams groupParams;
            groupParams.page = page;
            groupParams.context = context;
            auto header = TNZelvoInspector::GroupContextModel::make(groupParams, group, defaults, settings);
            header->observeGroupChanges();
            models.push_back(header);
            for (const auto& property : header->properties()) {
                auto params = environment.params(property, context, page);
                params.defaultContext = defaults;
                params.group = group->groupPropertyName();
                models.push_back(TNZelvoInspector::makeItemModel(params, registry));
            }
        }
        return models;
    }
};

void BM_BuildAndReleaseModels(benchmark::State& state)
{
    Rebuild rebuild;
    for (auto _ : state) {
        auto models = rebuild.build();
        benchmark::DoNotOptimize(models.data());
        // Clearing inside the timed loop makes the release part of the measurement. The drain then
        // runs work still queued, so that it is not carried into the next pass.
        models.clear();
        rebuild.environment.drain();
    }
}
BENCHMARK(BM_BuildAndReleaseModels)->Unit(benchmark::kMicrosecond);

void BM_BareSubscriptionsOfABuild(benchmark::State& state)
{
    Rebuild rebuild;
    for (auto _ : state) {
        std::vector<Platform::AnyCancellable> subscriptions;
        // Room for 5 * 8 * 5 = 200 subscriptions, so that no regrowth of the vector is timed
        // beside the subscribing.
        subscriptions.reserve(subscriptionsPerBuild);
        for (int i = 0; i < subscriptionsPerBuild; ++i)
            subscriptions.push_back(rebuild.context->valueChangedPublisher("p0_1").sink([](const Context::ValueChange&) { }));
        // Destroying the cancellables ends the subscriptions, the counterpart of models.clear() in
        // the full build.
        subscriptions.clear();
    }
}
BENCHMARK(BM_BareSubscriptionsOfABuild)->Unit(benchmark::kMicrosecond);

void BM_OneEditThroughTheModels(benchmark::State& state)
{
    Rebuild rebuild;
    auto models = rebuild.build();
    // The cast is unchecked, so index 2 must remain a property model: 0 is the header, 1 is
    // "p0_0". A change to the order in build() or to the groups has to be followed here.
    auto model = std::static_pointer_cast<TNZelvoInspector::ItemContextModel>(models[2]); // "p0_1", responsive
    int n = 0;
    for (auto _ : state) {
        // Alternates "right" and "left", starting with "right", so that each pass writes a value
        // different from the one before it.
        model->responsiveHandler->setString(model->responsiveHandler->prefix, (n++ % 2) ? "left" : "right");
        rebuild.environment.drain();
    }
}
BENCHMARK(BM_OneEditThroughTheModels)->Unit(benchmark::kMicrosecond);

void BM_TheSameStoreWithoutModels(benchmark::State& state)
{
    Rebuild rebuild;
    int n = 0;
    for (auto _ : state) {
        // Does by hand what an edit comes down to: read the responsive value, change its "base"
        // entry and hand the whole value back through the page as a committed edit. No models are
        // built in this benchmark.
        auto value = rebuild.context->value<ResponsiveContextValue>("p0_1");
        value.setString("base", (n++ % 2) ? "left" : "right");
        rebuild.page->updateProperty(ContextValue::responsive(value), "p0_1", "p0_1", {}, std::nullopt, std::nullopt, EditPhase::committed);
        rebuild.environment.drain();
    }
}
BENCHMARK(BM_TheSameStoreWithoutModels)->Unit(benchmark::kMicrosecond);

}
