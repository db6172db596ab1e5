/*
 * Fixes the order in which InspectorColorModel tells the outside about a user's step. For each
 * field written, objectWillChange comes first, then the new value from that field's publisher
 * while the field still holds the old one. The valueChanged callback follows once the step's
 * fields are written. A Recorder turns all this into one list of texts, so a row can compare the
 * complete sequence. The callbacks are optional, and the fields update without them.
 */
#include <TNTailwind/editors/InspectorColorModel.h>

#include <Platform/PublisherFilters.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace TNTailwind;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::EditPhase;

namespace {

// Everything the model tells the outside, in order, as short texts.
struct Recorder {
    // Declared before tokens, so it is destroyed after them and the sinks' list is still there
    // while the tokens go.
    std::vector<std::string> events;
    std::vector<Platform::AnyCancellable> tokens;

    // The sinks capture this, and one of them the model by reference, so a Recorder must stay
    // where it was built and the model has to outlive it. Creating it after the model in the same
    // scope gives that order.
    explicit Recorder(InspectorColorModel& model)
    {
        tokens.push_back(model.objectWillChange.sink([this] { events.push_back("will"); }));
        // Subscribed after loading: skip the current values.
        tokens.push_back(Platform::dropFirst(model.brightness.publisher()).sink([this, &model](Brightness b) {
            // The field still holds the old value while its new one is delivered.
            events.push_back("brightness " + b.title() + " (was " + model.brightness.value().title() + ")");
        }));
        tokens.push_back(Platform::dropFirst(model.brightnessDragging.publisher()).sink([this](std::optional<Brightness> b) {
            events.push_back("dragging " + (b ? b->title() : std::string("-")));
        }));
        tokens.push_back(Platform::dropFirst(model.colorStrip.publisher()).sink([this](const std::shared_ptr<ColorStrip>& s) { events.push_back("strip " + s->name.value()); }));
    }
    // Separate from the constructor so that a row can run with no callback in place. The model
    // then holds a pointer to this recorder and must not report a value once the recorder is gone.
    void install(InspectorColorModel& model)
    {
        model.valueChanged = [this](Brightness b, EditPhase phase) {
            events.push_back("valueChanged " + b.title() + (phase == EditPhase::changing ? " changing" : " committed"));
        };
    }
};

}

TEST(InspectorColorModel, StartsWithTheGivenStripAndShadeAndNoCallbacks)
{
    InspectorColorModel model;
    EXPECT_TRUE(model.enabled.value());
    EXPECT_FALSE(model.readOnly.value());
    EXPECT_EQ(model.colorStrip.value()->id, ColorStrip::noneId());
    EXPECT_EQ(model.brightness.value(), Brightness::fiveHunred);
    EXPECT_FALSE(model.brightnessDragging.value());
    EXPECT_FALSE(model.popoverVisible.value());
    EXPECT_FALSE(model.valueChanged);
    EXPECT_FALSE(model.showColorPicker);
    EXPECT_FALSE(model.closeColorPicker);

    auto strip = ColorStrip::none();
    strip->name = "given";
    InspectorColorModel given(strip, Brightness::sevenHunred);
    // Compares pointers: the model holds the very strip it was given, not a copy.
    EXPECT_EQ(given.colorStrip.value(), strip);
    EXPECT_EQ(given.brightness.value(), Brightness::sevenHunred);
}

TEST(InspectorColorModel, UserStepsGiveFieldsDeliveriesAndCallbacks)
{
    // brightness and dragging are the fields' values after the steps. They are checked besides the
    // events because a delivery alone doesn't show what was stored.
    struct Row {
        const char* description;
        bool withCallback;
        std::function<void(InspectorColorModel&)> steps;
        std::vector<std::string> events;
        Brightness brightness;
        std::optional<Brightness> dragging;
    };
    auto other = ColorStrip::none();
    other->name = "other";
    // A pick and the end of a drag run the same sequence: brightness, then dragging cleared even
    // if it was already empty, then one committed call. Repeats aren't dropped, so picking 500 at
    // 500 still gives the full list.
    const std::vector<Row> rows {
        { "a click on the selected shade commits it again", true, [](auto& m) { m.pickBrightness(Brightness::fiveHunred); },
            { "will", "brightness 500 (was 500)", "will", "dragging -", "valueChanged 500 committed" }, Brightness::fiveHunred, std::nullopt },
        { "a drag over three shades: one changing call per step, one commit at the end",
            true,
            [](auto& m) {
                // These steps write only brightnessDragging. The committed shade stays at 500
                // throughout, hence "800 (was 500)" at the end and not "was 700".
                m.dragBrightness(Brightness::sixHunred);
                m.dragBrightness(Brightness::sevenHunred);
                m.dragBrightness(Brightness::eightHunred);
                m.endDrag(Brightness::eightHunred);
            },
            { "will", "dragging 600", "valueChanged 600 changing", "will", "dragging 700", "valueChanged 700 changing", "will", "dragging 800",
                "valueChanged 800 changing", "will", "brightness 800 (was 500)", "will", "dragging -", "valueChanged 800 committed" },
            Brightness::eightHunred, std::nullopt },
        { "mid-drag the committed shade stays", true, [](auto& m) { m.dragBrightness(Brightness::threeHunred); },
            { "will", "dragging 300", "valueChanged 300 changing" }, Brightness::fiveHunred, Brightness::threeHunred },
        { "a strip choice changes only the strip", true, [other](auto& m) { m.chooseColorStrip(other); }, { "will", "strip other" },
            Brightness::fiveHunred, std::nullopt },
        { "without callbacks the fields still update", false,
            [](auto& m) {
                // The shade passed to endDrag counts, not that of the last step: dragged at 50 and
                // ended at 100, the drag commits 100, and the pick after it starts from there.
                m.dragBrightness(Brightness::fifty);
                m.endDrag(Brightness::oneHunred);
                m.pickBrightness(Brightness::nineHunredFifty);
            },
            { "will", "dragging 50", "will", "brightness 100 (was 500)", "will", "dragging -", "will", "brightness 950 (was 100)", "will", "dragging -" },
            Brightness::nineHunredFifty, std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        InspectorColorModel model;
        Recorder recorder(model);
        if (row.withCallback)
            recorder.install(model);
        row.steps(model);
        EXPECT_EQ(recorder.events, row.events);
        EXPECT_EQ(model.brightness.value(), row.brightness);
        EXPECT_EQ(model.brightnessDragging.value(), row.dragging);
    }
}

TEST(InspectorColorModel, ChooserButtonCallsTheCallbackForTheChoosersState)
{
    InspectorColorModel model;
    model.toggleColorPicker(); // nothing installed: nothing happens

    std::vector<std::string> calls;
    model.showColorPicker = [&] { calls.push_back("show"); };
    model.closeColorPicker = [&] { calls.push_back("close"); };
    model.toggleColorPicker();
    // Set by hand, as the callback here only records its call. With the popover visible, the same
    // button now asks to close instead of to show.
    model.popoverVisible = true;
    model.toggleColorPicker();
    // The popover still counts as visible, so without a close callback the toggle does nothing; it
    // must not fall back to showColorPicker, which would add a third call.
    model.closeColorPicker = nullptr;
    model.toggleColorPicker();
    EXPECT_EQ(calls, (std::vector<std::string> { "show", "close" }));
}
