// An inspector of 40 theme-bound properties of mixed kinds (four-side and single spacing, border width, border
// radius, shadow; eight of each over five groups, responsive): the rebuild for a newly selected element from
// rebuildInspector() until the rows are bound and laid out (switching between two such elements, every row shown),
// and one change of the theme's lists reaching every row (sent, then the queued deliveries run). Offscreen.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/view/InspectorCollectionVC.h>
#include <TNZelvoInspector/view/InspectorRowList.h>

#include <Platform/UserDefaults.h>
#include <TNTailwind/theme/BorderStep.h>
#include <TNTailwind/theme/Spacing.h>

#include "BenchApplication.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;

namespace {

// Builds two elements from generated JSON and drives a real inspector with them. The property and
// group text is decoded into groups, which Scene keeps for both elements together with one context
// each. A benchmark calls setUp() once and then select(), which swaps context, page store and
// groups before it rebuilds. The first benchmark times that switch; the second selects one element
// and then only sends theme changes through the environment's theme, which the inspector obtains
// through its hook.
std::string themeProperty(const std::string& key, const std::string& kind, const std::string& payload = "")
{
    // The kind is written twice, as the value of "kind" and as the key of the object holding its
    // settings. The payload is put right after propertyName, so it must be empty or start with a
    // comma. Nothing is escaped, so keys have to be plain text.
    return R"({"identifier":")" + key + R"(","title":")" + key + R"(","responsive":true,"kind":")" + kind + R"(",")" + kind
        + R"(":{"propertyName":")" + key + "\"" + payload + "}}";
}

std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>> element(const std::string& name)
{
    std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>> groups;
    for (int g = 0; g < 5; ++g) {
        std::string list;
        for (int i = 0; i < 8; ++i) {
            // Keys join element, group and index, such as "a0_0" to "a4_7", so they are unique
            // within an element and the two elements share none.
            const std::string key = name + std::to_string(g) + "_" + std::to_string(i);
            std::string property;
            // Counting runs on across groups: group 1 starts at 8, and 8 % 5 = 3 makes its first
            // property a shadow. The 40 positions thus divide evenly among the five cases.
            switch ((g * 8 + i) % 5) {
            case 0:
                property = themeProperty(key, "themeSpacing", R"(,"mode":"padding","allowNegative":false)");
                break;
            case 1:
                property = themeProperty(key, "themeSpacing", R"(,"mode":"single","allowNegative":true)");
                break;
            case 2:
                property = themeProperty(key, "themeBorderWidth");
                break;
            case 3:
                property = themeProperty(key, "themeShadow", R"(,"mode":"box")");
                break;
            default:
                property = themeProperty(key, "themeBorderRadius");
                break;
            }
            // The comma goes before each property but the first, since JSON allows none at the end
            // of a list.
            list += (list.empty() ? "" : ",") + property;
        }
        auto decoded = Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::PropertyGroup>>(
            R"({"title":"Group )" + std::to_string(g) + R"(","icon":"square","properties":[)" + list + "]}");
        groups.push_back(std::make_shared<TNElement::PropertyGroup::Proxy>(decoded));
    }
    return groups;
}

struct Scene {
    Scene() { TNZelvoInspectorBench::application(); }
    InspectorEnvironment environment;
    ModelRegistry registry;
    std::shared_ptr<Platform::UserDefaults> settings = std::make_shared<Platform::UserDefaults>();
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> contexts[2] = { Context::make(), Context::make() };
    std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>> groups[2] = { element("a"), element("b") };
    // Declared last and so destroyed first: the inspector's model holds a plain pointer to the
    // registry, and the hook refers to this Scene.
    InspectorCollectionVC inspector;

    void setUp()
    {
        registerBuiltins(registry);
        page->recording = false;
        inspector.model().registry = &registry;
        inspector.model().settings = settings;
        settings->set(singleGroupModeKey, false);
        inspector.page = page;
        inspector.defaultContext = Context::make();
        // The hook answers two requests, for the theme and for the screen publishers, and gives an
        // empty std::any for the others. It captures this, so the Scene must stay where it is.
        inspector.hook = [this](const InspectorHookAppKit& request) -> std::any {
            if (std::holds_alternative<InspectorHook::ZelvoTheme>(request))
                return environment.theme;
            if (std::holds_alternative<InspectorHook::CurrentResponsiveScreenPublisher>(request))
                return environment.publishers;
            return {};
        };
        inspector.resize(320, 5000);
        inspector.show();
    }

    void select(int which)
    {
        // Context, page store and groups are all replaced before the rebuild, so the new rows and
        // the page they write to use the same context.
        inspector.context = contexts[which];
        page->store = contexts[which];
        inspector.groups = groups[which];
        inspector.rebuildInspector();
        // Only pending layout requests are delivered, for all receivers, which brings the layout
        // into the measured time instead of leaving it to a later event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
};

void BM_ThemeInspectorRebuild40(benchmark::State& state)
{
    Scene scene;
    scene.setUp();
    // Both elements are built once before timing. Element 1 is then on show, so the first timed
    // select(0) is already a real switch.
    scene.select(0);
    scene.select(1);
    int which = 0;
    for (auto _ : state) {
        scene.select(which);
        which = 1 - which;
    }
    state.counters["rows"] = double(scene.inspector.inspectorScrollView()->items().size());
}
BENCHMARK(BM_ThemeInspectorRebuild40)->Unit(benchmark::kMillisecond);

/// The theme's spacing, border width, border radius and shadow lists change once (two themes alternate, so every row
/// rebuilds its pop-ups); the time is for all 40 rows.
void BM_ThemeChangeReaching40Rows(benchmark::State& state)
{
    Scene scene;
    scene.setUp();
    scene.select(0);
    // The second theme replaces three of its lists with a single entry each, so the rows get
    // different entries on each turn.
    const std::shared_ptr<TNTailwind::ZelvoTheme> themes[] = { TNTailwind::ZelvoTheme::make(), TNTailwind::ZelvoTheme::make() };
    themes[1]->spacings.set({ std::make_shared<TNTailwind::Spacing>("extra", 7.0) });
    themes[1]->borderWidths.set({ std::make_shared<TNTailwind::BorderWidth>("extra", 0.5) });
    themes[1]->borderRadii.set({ std::make_shared<TNTailwind::BorderRadius>("extra", 0.5) });
    int turn = 0;
    for (auto _ : state) {
        const auto& theme = themes[turn++ % 2];
        // The environment's theme object stays the same and serves as the sender; the alternating
        // theme travels as the payload. All four changes are sent before the queue is run, so one
        // iteration covers them together.
        scene.environment.theme->spacingsChanged.send(theme);
        scene.environment.theme->borderWidthsChanged.send(theme);
        scene.environment.theme->borderRadiiChanged.send(theme);
        scene.environment.theme->shadowsChanged.send(theme);
        QCoreApplication::sendPostedEvents();
    }
    state.counters["rows"] = double(scene.inspector.inspectorScrollView()->items().size());
}
BENCHMARK(BM_ThemeChangeReaching40Rows)->Unit(benchmark::kMillisecond);

}
