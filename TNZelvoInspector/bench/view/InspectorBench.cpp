// The inspector's rebuild for a newly selected element of 40 properties (5 groups over the 18 ordinary kinds, the
// image rows answered a 512 x 512 picture asynchronously; half responsive), from rebuildInspector() until the shown rows are configured and laid out: the first build,
// switching between two such elements, with single-group mode off in a viewport showing every row (worst case)
// and with the defaults in an 800-pixel viewport. Anchor: the same row widgets built and laid out in a
// QVBoxLayout without models. Then one edit's way to the canvas batch: a keystroke in a text field (changing),
// a committed number and one slider drag step (changing), with a page that stores the value and builds the batch of a 200-element page; anchor: the
// same store and batch without an inspector. p50 and p95 are reported as counters (milliseconds).

#include "support/ControlProperties.h"

#include <TNZelvoInspector/view/ImageVC.h>
#include <TNZelvoInspector/view/InspectorCollectionVC.h>
#include <TNZelvoInspector/view/InspectorRowList.h>
#include <TNZelvoInspector/view/ListChildVCs.h>
#include <TNZelvoInspector/view/ListVCs.h>
#include <TNZelvoInspector/view/MultiVC.h>
#include <TNZelvoInspector/view/SingleControlVCs.h>

#include <Platform/ThreadPool.h>

#include <Platform/UserDefaults.h>
#include <TNZelvoExtensions/WebViewBatch.h>

#include "BenchApplication.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;

namespace {

QApplication& application() { return TNZelvoInspectorBench::application(); }

/// Eight properties per group, taken in turn from the 18 ordinary kinds: radio buttons, checkboxes, switches,
/// inputs, numbers, colours, multi-line text, inputs with subtitles, select, segmented, slider, image, link,
/// collection, heading, information, divider and detail; every other one responsive.
std::string groupJSON(const std::string& element, int index)
{
    // Puts the element's name and the group's index before each name, as in "a0t" for element "a",
    // group 0. This keeps the two elements and the five groups from sharing property names.
    auto key = [&](const std::string& name) { return element + std::to_string(index) + name; };
    auto flag = [](int i) { return i % 2 == 0 ? "true" : "false"; };
    // Writes the common start of a property and leaves its JSON object open. Each case below adds
    // the settings under the kind's own key and the closing brace.
    auto head = [&](int i, const std::string& kind, const std::string& title) {
        return R"({"identifier":")" + key(title) + R"(","title":")" + title + R"(","responsive":)" + flag(i) + R"(,"kind":")" + kind + "\"";
    };
    // The button's id and property name come from the same key, so buttons in one group need
    // distinct names, such as "l", "c" and "r".
    auto button = [&](const std::string& name, int icon) {
        return R"({"id":")" + key(name) + R"(","propertyName":")" + key(name) + R"(","fontAwesomeIcon":)" + std::to_string(icon)
            + R"(,"falseValue":{"B":false},"trueValue":{"B":true}})";
    };
    // The same three choices serve the select and the segmented kind; icons adds an icon field to
    // each entry.
    auto entries = [](bool icons) {
        std::string list;
        for (const char* value : { "left", "center", "right" })
            list += std::string(list.empty() ? "" : ",") + R"({"title":")" + value + R"(","value":{"S":")" + value + "\"}"
                + (icons ? R"(,"icon":"")" : "") + "}";
        return list;
    };
    // The case numbers are shared with anchorRow(), which makes the bare widget for the same
    // number. Adding or moving a kind means changing both switches and the 18 in their callers.
    auto kinds = [&](int kind, int i) -> std::string {
        switch (kind) {
        case 0:
            return head(i, "buttons", "Align") + R"(,"buttons":{"propertyName":"x","radio":true,"style":"radio","buttons":[)" + button("l", 0xF036)
                + "," + button("c", 0xF037) + "," + button("r", 0xF038) + "]}}";
        case 1:
            return head(i, "buttons", "Options") + R"(,"buttons":{"propertyName":"x","radio":false,"style":"checkbox","buttons":[)" + button("o1", 0)
                + "," + button("o2", 0xF00C) + "]}}";
        case 2:
            return head(i, "buttons", "Flags") + R"(,"buttons":{"propertyName":"x","radio":false,"style":"switch","buttons":[)" + button("s1", 0)
                + "," + button("s2", 0) + "]}}";
        case 3:
            // Two fields with properties of their own. In group 0 of element "a" the first is
            // "a0t", the property that the direct page update in BM_EditToCanvasBatch writes.
            return head(i, "inputs", "Text") + R"(,"inputs":{"propertyName":")" + key("t") + R"(","inputs":[{"id":"1","propertyName":")" + key("t")
                + R"("},{"id":"2","propertyName":")" + key("u") + R"("}]}})";
        case 4:
            // The range from 0 to 100 holds the numbers 0 to 99 that BM_EditToCanvasBatch types
            // into the first field.
            return head(i, "numbers", "Size") + R"(,"numbers":{"propertyName":"x","units":"px","numbers":[{"id":"1","propertyName":")" + key("w")
                + R"(","min":{"I":0},"max":{"I":100},"round":false},{"id":"2","propertyName":")" + key("h")
                + R"(","min":{"I":0},"max":{"I":100},"round":false}]}})";
        case 5:
            return head(i, "colors", "Colours")
                + R"(,"colors":{"propertyName":"x","allowsOpacity":true,"prefix":{"S":""},"colors":[{"id":"1","propertyName":")" + key("f")
                + R"("},{"id":"2","propertyName":")" + key("b") + R"("}]}})";
        case 6:
            return head(i, "multi", "Body") + R"(,"multi":{"propertyName":")" + key("m") + R"(","size":3}})";
        case 7:
            return head(i, "inputs", "Names") + R"(,"inputs":{"propertyName":")" + key("n") + R"(","inputs":[{"id":"1","propertyName":")" + key("n")
                + R"(","subtitle":"First"},{"id":"2","propertyName":")" + key("p") + R"(","subtitle":"Last"}]}})";
        case 8:
            return head(i, "select", "Choice") + R"(,"select":{"propertyName":")" + key("sel") + R"(","items":[)" + entries(false) + "]}}";
        case 9:
            return head(i, "segmented", "Side") + R"(,"segmented":{"propertyName":")" + key("seg") + R"(","items":[)" + entries(true) + "]}}";
        case 10:
            return head(i, "slider", "Amount") + R"(,"slider":{"propertyName":")" + key("sl")
                + R"(","min":{"F":0},"max":{"F":100},"round":{"B":false},"ticks":{"F":0},"units":{"S":"%"},"snap":{"B":false}}})";
        case 11:
            // From here on the kinds pass a fixed 1 for the position, so flag() answers "false"
            // and these rows are not responsive wherever they fall in a group.
            return head(1, "resource", "Picture") + R"(,"resource":{"propertyName":")" + key("img") + R"(","types":[]}})";
        case 12:
            return head(1, "link", "Link") + R"(,"link":{"propertyName":")" + key("ln") + R"(","subtitle":"Target"}})";
        case 13:
            return R"({"identifier":")" + key("Slides") + R"(","title":"Slides","responsive":false,"kind":"collection","collection":{"identifier":")"
                + key("slides") + R"("}})";
        case 14:
            return head(1, "heading", "Heading") + R"(,"heading":{}})";
        case 15:
            return head(1, "info", "About this element, in a few words that wrap onto a second line of the row") + R"(,"information":{}})";
        case 16:
            return head(1, "divider", "Divider") + R"(,"divider":{}})";
        default:
            return head(1, "detail", "Details") + R"(,"detail":{"propertyName":")" + key("open") + R"("}})";
        }
    };
    std::string list;
    // Runs through the kinds across group borders: group 0 gets kinds 0 to 7, group 1 gets 8 to
    // 15, and group 2 gets 16, 17 and then 0 to 5. Over 40 properties kinds 0 to 3 come up three
    // times and the others twice. A group of 8 never repeats a kind, which keeps its keys
    // distinct.
    for (int i = 0; i < 8; ++i)
        list += (list.empty() ? "" : ",") + kinds((index * 8 + i) % 18, i);
    return R"({"title":"Group )" + std::to_string(index) + R"(","icon":"square","properties":[)" + list + "]}";
}

// Decodes the five groups of one element and wraps each in the proxy type that the inspector's
// group list takes. The name becomes the prefix of the properties, so "a" and "b" are alike in
// shape but share no property names.
std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>> element(const std::string& name)
{
    std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>> groups;
    for (int i = 0; i < 5; ++i) {
        auto decoded = Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::PropertyGroup>>(groupJSON(name, i));
        groups.push_back(std::make_shared<TNElement::PropertyGroup::Proxy>(decoded));
    }
    return groups;
}

double milliseconds(std::chrono::steady_clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Takes the samples by value because it sorts them. The percentiles are plain picks without
// interpolation: for 40 samples the indexes are 20 and 40 * 95 / 100 = 38, for a single sample
// both are 0. Without samples no counters are set.
void reportPercentiles(benchmark::State& state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["p50_ms"] = samples[samples.size() / 2];
    state.counters["p95_ms"] = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
}

/// Lets the rows' own layouts run, as the next turn of the event loop would.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

// A base class is constructed before the members of the class derived from it. Scene holds a
// widget as a member, so the application has to be made here; the body of Scene's constructor
// would be too late.
struct ApplicationFirst {
    ApplicationFirst() { application(); }
};

// A shown inspector with two elements to switch between. The registry, contexts and environment
// are declared ahead of the inspector, which holds a pointer to the registry and a hook that
// captures the scene, so they are destroyed after it.
struct Scene : ApplicationFirst {
    InspectorEnvironment environment;
    ModelRegistry registry;
    std::shared_ptr<Platform::UserDefaults> settings = std::make_shared<Platform::UserDefaults>();
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> contexts[2] = { Context::make(), Context::make() };
    std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>> groups[2] = { element("a"), element("b") };
    InspectorCollectionVC inspector;
    // Four bytes for each pixel, 512 * 512 * 4 = 1,048,576 in all, made once so that no image is
    // generated while a rebuild is timed.
    Platform::Image picture { 512, 512, std::vector<std::uint8_t>(512 * 512 * 4, 180) };

    Scene(bool everyRowShown, int viewportHeight)
    {
        application();
        registerBuiltins(registry);
        page->recording = false;
        inspector.model().registry = &registry;
        inspector.model().settings = settings;
        // Single-group mode is switched off just for the case that shows every row. It has to be
        // set before the first rebuild, which select() starts.
        if (everyRowShown)
            settings->set(singleGroupModeKey, false);
        inspector.page = page;
        inspector.defaultContext = Context::make();
        // Answers the theme and the screen publishers from the environment and gives an empty
        // std::any for other requests. The asynchronous hook below handles the image request.
        inspector.hook = [this](const InspectorHookAppKit& request) -> std::any {
            if (std::holds_alternative<InspectorHook::ZelvoTheme>(request))
                return environment.theme;
            if (std::holds_alternative<InspectorHook::CurrentResponsiveScreenPublisher>(request))
                return environment.publishers;
            return {};
        };
        inspector.asyncHook = [picture = picture](InspectorHookAppKit request) -> Platform::Task<std::any> {
            if (!std::holds_alternative<InspectorHook::Image>(request))
                co_return std::any();
            // Answered from memory, after a hop off the main thread as a host's lookup would.
            co_await Platform::resumeOn(Platform::ThreadPool::shared());
            co_return std::any(picture);
        };
        inspector.resize(320, viewportHeight);
        inspector.show();
    }

    // The context, the page's store and the groups are set before rebuildInspector(), so the
    // rebuild sees one element throughout. The store and the inspector's context are the same
    // object, which lets edits through the page reach the values on show. settle() then brings the
    // posted layout work into the caller's timed span.
    void select(int which)
    {
        inspector.context = contexts[which];
        page->store = contexts[which];
        inspector.groups = groups[which];
        inspector.rebuildInspector();
        settle();
    }
};

void BM_InspectorRebuild(benchmark::State& state)
{
    const bool worst = state.range(0) == 1;
    const bool first = state.range(1) == 1;
    std::vector<double> samples;
    // A first build can be had just once from a scene, so each pass makes a new one. Its
    // construction and destruction are kept out of the timing, leaving select(0) alone.
    if (first) {
        for (auto _ : state) {
            state.PauseTiming();
            auto scene = std::make_unique<Scene>(worst, worst ? 4000 : 800);
            state.ResumeTiming();
            auto start = std::chrono::steady_clock::now();
            scene->select(0);
            samples.push_back(milliseconds(std::chrono::steady_clock::now() - start));
            state.PauseTiming();
            scene.reset();
            state.ResumeTiming();
        }
    } else {
        Scene scene(worst, worst ? 4000 : 800);
        // Both elements are shown once before the loop, so no timed switch is a first build.
        // Element 1 is left showing, and because the loop starts with element 0 and then
        // alternates, each pass really changes the element.
        scene.select(0);
        scene.select(1);
        int which = 0;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            scene.select(which);
            // The sample is taken before the drain, so the percentiles cover the rebuild alone.
            // The time that the benchmark library reports includes the drain as well.
            samples.push_back(milliseconds(std::chrono::steady_clock::now() - start));
            which = 1 - which;
            // The image rows' loads end on later turns of the event loop, never inside a rebuild.
            scene.environment.drain();
        }
        // Tells the two viewport settings apart in the results by the number of items the list
        // holds after the last switch.
        state.counters["rows"] = double(scene.inspector.inspectorScrollView()->items().size());
    }
    reportPercentiles(state, std::move(samples));
}
// The pairs follow the order of ArgNames: { 1, 0 } is every row shown and switching, { 0, 1 } the
// defaults and a first build.
BENCHMARK(BM_InspectorRebuild)
    ->ArgNames({ "everyRowShown", "first" })
    ->Args({ 1, 0 })
    ->Args({ 0, 0 })
    ->Args({ 1, 1 })
    ->Args({ 0, 1 })
    ->Unit(benchmark::kMillisecond);

/// A row widget of the mix's kind, without a model.
QWidget* anchorRow(int kind)
{
    // The numbers are those of the switch in groupJSON(). The widgets come back without a parent,
    // and the caller passes ownership on by adding them to a layout.
    switch (kind) {
    case 0:
    case 1:
    case 2: {
        auto* buttons = new ButtonsVC;
        std::vector<ListChildVC*> children;
        // Three children for the radio row and two for the checkbox and switch rows, as many as
        // the JSON of kinds 0, 1 and 2 lists.
        for (int c = 0; c < (kind == 0 ? 3 : 2); ++c) {
            if (kind == 0)
                children.push_back(new ButtonVC);
            else if (kind == 1)
                children.push_back(new CheckboxVC);
            else
                children.push_back(new SwitchVC);
        }
        buttons->setViews(children);
        return buttons;
    }
    case 3:
    case 7: {
        auto* inputs = new InputsVC;
        inputs->setViews({ new InputVC, new InputVC });
        return inputs;
    }
    case 4: {
        auto* numbers = new NumbersVC;
        numbers->setViews({ new NumberVC, new NumberVC });
        return numbers;
    }
    case 5: {
        auto* colors = new ColorsVC;
        colors->setViews({ new ColorVC, new ColorVC });
        return colors;
    }
    case 6:
        return new MultiVC;
    case 8:
        return new SelectVC;
    case 9:
        return new SegmentedVC;
    case 10:
        return new SliderVC;
    case 11:
        return new ImageVC;
    case 12:
        return new LinkVC;
    case 13:
        return new CollectionVC;
    case 14:
        return new HeadingVC;
    case 15:
        return new InformationVC;
    case 16:
        return new DividerVC;
    default:
        return new DetailVC;
    }
}

/// The anchor: the same 45 row widgets (5 headers, 40 property rows) made and laid out in a QVBoxLayout.
void BM_RowWidgetsInLayoutAnchor(benchmark::State& state)
{
    application();
    std::vector<double> samples;
    for (auto _ : state) {
        // The clock starts before the scroll area exists, so the sample covers making, showing and
        // laying out the widgets. It is taken before the area is destroyed at the end of the pass;
        // the library's own time includes that destruction.
        auto start = std::chrono::steady_clock::now();
        QScrollArea area;
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setSpacing(0);
        for (int g = 0; g < 5; ++g) {
            layout->addWidget(new GroupVC);
            // The same formula as in groupJSON(), so the widgets come in the same mix and order as
            // the rows of an inspected element.
            for (int i = 0; i < 8; ++i)
                layout->addWidget(anchorRow((g * 8 + i) % 18));
        }
        // The scroll area takes ownership of the content widget, and with it the rows, so each
        // pass frees what it made.
        area.setWidget(content);
        // The same 320 by 4000 as the scene that shows every row, so both lay out in an equal
        // viewport.
        area.resize(320, 4000);
        area.show();
        settle();
        samples.push_back(milliseconds(std::chrono::steady_clock::now() - start));
    }
    reportPercentiles(state, std::move(samples));
}
BENCHMARK(BM_RowWidgetsInLayoutAnchor)->Unit(benchmark::kMillisecond);

/// A host page as the canvas needs it: stores each value in the node's context, then builds the canvas batch of
/// the element (its content, the container items of a 200-element page, a Tailwind sheet, the selection) and
/// its JSON.
class CanvasPage final : public TNZelvoExtensions::TNInspectorPageProtocol {
public:
    // May be null, in which case updateProperty() still builds the batch but stores nothing. It
    // has to be set to the context the inspector shows for an edit to arrive there.
    std::shared_ptr<Context> store;
    // Running total of the JSON sizes. Adding to it makes use of each batch's result, and the
    // benchmark reads it at the end so the work can't be dropped.
    std::size_t bytes = 0;

    // The large texts and the list of 200 nodes are prepared once, so an edit pays for putting
    // them into a batch and not for generating them.
    CanvasPage()
    {
        for (int i = 0; i < 200; ++i)
            containerItems["body"].push_back("node-" + std::to_string(i));
        std::string rule = ".p-4{padding:1rem}.text-lg{font-size:1.125rem;line-height:1.75rem}.bg-blue-500{--tw-bg-opacity:1;background-color:rgb(59 130 246/var(--tw-bg-opacity))}\n";
        // Appends whole rules until the sheet has at least 60000 characters, so it ends slightly
        // above that and never in the middle of a rule.
        while (css.size() < 60000)
            css += rule;
        html = "<section class=\"p-4 bg-blue-500\"><div class=\"container mx-auto\">";
        for (int i = 0; i < 20; ++i)
            html += "<p class=\"text-lg\">Paragraph " + std::to_string(i) + " of the element's realistic content.</p>";
        html += "</div></section>";
    }

    // Stores the value first and then builds a complete batch, whatever property changed. The edit
    // phase is not looked at, so a changing edit costs the page as much as a committed one.
    void updateProperty(const std::optional<ContextValue>& value, const std::string& propertyName, const std::string&,
        const TNZelvoExtensions::TNInspectorNodes&, const std::optional<std::string>&, const std::optional<std::string>&, EditPhase) override
    {
        if (store)
            store->setValue<std::optional<ContextValue>>(propertyName, value);
        TNZelvoExtensions::WebViewBatch batch;
        TNZelvoExtensions::WebViewBatch::ElementContent content;
        // One of the nodes node-0 to node-199 in the container items, and the same one that is
        // selected below.
        content.nodeId = "node-7";
        content.html = html;
        content.css = ".node-7{display:block}";
        content.js = "document.querySelectorAll('.node-7 p').forEach(p => p.dataset.ready = '1');";
        content.title = "Text block";
        content.displayMode = "normal";
        batch.updateElementContent(std::move(content));
        batch.updateContainerItems(containerItems);
        batch.updateTailwindCSS(css);
        batch.selectNodes({ "node-7" });
        bytes += batch.json().size();
    }
    // The interface requires these three. They do nothing here, so a call to them adds no batch to
    // the measurement.
    void setGlobalOverride(const std::string&, bool, const std::string&, const TNZelvoExtensions::TNInspectorNodes&) override { }
    void updateGlobalOverrideProperty(const std::string&, bool, const std::string&, const TNZelvoExtensions::TNInspectorNodes&) override { }
    void updateCollection(const TNZelvoExtensions::UpdateCollectionOperation&, const std::string&, const TNZelvoExtensions::TNInspectorNodes&) override { }

private:
    std::map<std::string, std::vector<std::string>> containerItems;
    std::string css;
    std::string html;
};

void BM_EditToCanvasBatch(benchmark::State& state)
{
    const int what = int(state.range(0)); // 0 keystroke, 1 committed number, 2 anchor, 3 slider drag step
    // Every group has to be on show, because the fields looked up below lie in different groups:
    // the text and number rows in group 0, the slider, kind 10, in group 1.
    Scene scene(true, 4000);
    auto canvas = std::make_shared<CanvasPage>();
    // Takes the place of the scene's own page before select(), so the rebuild already runs with
    // the canvas page.
    scene.inspector.page = canvas;
    scene.select(0);
    // select() sets the store of the scene's TestPage and knows nothing of the canvas page, so its
    // store has to be set separately.
    canvas->store = scene.contexts[0];
    // Events and queued work left over from the build, such as the image answers, are dealt with
    // here and not in the first sample.
    QApplication::processEvents();
    scene.environment.drain();

    // The first text field and the first number field of the element.
    QLineEdit* text = nullptr;
    QLineEdit* number = nullptr;
    QSlider* slider = nullptr;
    auto& list = *scene.inspector.inspectorScrollView();
    // Keeps the first match of each type. A null row widget is passed over, since dynamic_cast
    // gives null for it. The children are cast unchecked, which relies on an InputsVC holding
    // InputVC children and a NumbersVC holding NumberVC ones.
    for (std::size_t i = 0; i < list.items().size(); ++i) {
        if (auto* inputs = dynamic_cast<InputsVC*>(list.rowWidget(i)); inputs && !text)
            text = static_cast<InputVC*>(inputs->children().front())->input();
        if (auto* numbers = dynamic_cast<NumbersVC*>(list.rowWidget(i)); numbers && !number)
            number = static_cast<NumberVC*>(numbers->children().front())->number();
        if (auto* sliderRow = dynamic_cast<SliderVC*>(list.rowWidget(i)); sliderRow && !slider)
            slider = sliderRow->slider();
    }
    // All three fields are required in each variant, even one that uses none of them, so a changed
    // element fails alike everywhere instead of dereferencing null.
    if (!text || !number || !slider) {
        state.SkipWithError("no fields");
        return;
    }
    std::vector<double> samples;
    int counter = 0;
    for (auto _ : state) {
        ++counter;
        auto start = std::chrono::steady_clock::now();
        if (what == 0) {
            // sendEvent() delivers the key press before it returns, so the field's handling of it
            // lies inside the sample.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QApplication::sendEvent(text, &press);
        } else if (what == 1) {
            // QLineEdit does not emit textEdited for setText(), so the signals of typing and of
            // leaving the field are sent by hand. The number runs 1, 2 and so on to 99, then 0,
            // and so changes on each pass.
            number->setText(QString::number(counter % 100));
            emit number->textEdited(number->text());
            emit number->editingFinished();
        } else if (what == 3) {
            // One step of a drag: the knob is held, so the value goes out as a changing edit.
            slider->setSliderDown(true);
            // The position moves up by one on each pass and wraps to 0 at numericSteps. The knob
            // is not released in the loop.
            slider->setValue(counter % SliderVC::numericSteps);
        } else {
            // Goes straight to the page with the property of the first text field, "a0t", skipping
            // the way in through a widget. The counter makes the value new each time.
            canvas->updateProperty(ContextValue::string(std::to_string(counter)), "a0t", "Text", {}, std::nullopt, std::nullopt, EditPhase::changing);
        }
        // The order follows the edit: the environment's queued work first, then the Qt events
        // posted so far, then a repaint. repaint() paints at once where update() would only
        // schedule it, so the painting counts towards the sample.
        scene.environment.drain();
        QApplication::sendPostedEvents();
        list.viewport()->repaint();
        samples.push_back(milliseconds(std::chrono::steady_clock::now() - start));
        // Each key press adds one letter, so the field is emptied after every 50 to keep the text
        // from growing with the number of passes. This comes after the sample is stored and with
        // the timer paused.
        if (what == 0 && counter % 50 == 0) {
            state.PauseTiming();
            text->clear();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(canvas->bytes);
    reportPercentiles(state, std::move(samples));
}
// Runs the benchmark once for each value of what, from 0 to 3.
BENCHMARK(BM_EditToCanvasBatch)->ArgName("keystroke0_number1_anchor2_slider3")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}
