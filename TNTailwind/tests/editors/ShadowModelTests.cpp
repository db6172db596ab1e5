/*
 * Covers the shadow editor's model: snapping and reading positions, reordering, dragging,
 * selection, the colour well, and publishing. Editable layers live in the model, and a change to
 * one publishes a whole new shadow value built from copies, which an owner then writes into the
 * theme's shadow. Fakes stand in for the colour well and panel so a test can play the user. Most
 * tests assign the layers before they subscribe, because assigning them publishes too.
 */
#include "support/ItemTestSupport.h"
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/ShadowModel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace TNTailwind;
using Layer = ShadowModel::Shadow;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::ThemeEnvironment;

namespace {

const Platform::Color black { 0, 0, 0, 1 };
const Platform::Color red { 1, 0, 0, 1 };

// The defaults for radius and y, 15 and 3, are the same ones a layer added through the model gets.
std::shared_ptr<Layer> layer(bool inner = false, double x = 0, double y = 3)
{
    return std::make_shared<Layer>(inner, black, std::nullopt, 15, x, y);
}

// A well the test drives: `userPicks` is a change by the user; `setColor` reports nothing.
class FakeWell final : public EditorColorWell {
public:
    Platform::Color color() const override { return color_; }
    // Stores the colour without running the handler, so a programmatic change can be told from a
    // user's pick.
    void setColor(const Platform::Color& color) override
    {
        color_ = color;
        ++sets;
    }
    void activate(bool exclusive) override { activations.push_back(exclusive); }
    // Holds one handler at a time; a new observation replaces the previous one. The token compares
    // pointers before clearing, so cancelling an old token leaves a newer handler in place. It
    // also captures the well itself, which must therefore outlive the token.
    Platform::AnyCancellable observeColor(std::function<void()> handler) override
    {
        handler_ = std::make_shared<std::function<void()>>(std::move(handler));
        ++observations;
        std::weak_ptr<std::function<void()>> weak = handler_;
        return Platform::AnyCancellable([this, weak] {
            if (auto strong = weak.lock(); strong && strong == handler_)
                handler_.reset();
        });
    }
    void userPicks(const Platform::Color& color)
    {
        color_ = color;
        // The local copy keeps the function alive while it runs, since the model may drop the
        // observation from inside the handler when it re-syncs the well.
        if (auto handler = handler_) {
            ++handlerRuns;
            (*handler)();
        }
    }
    bool observed() const { return bool(handler_); }

    int sets = 0;
    int observations = 0;
    int handlerRuns = 0;
    std::vector<bool> activations;

private:
    Platform::Color color_;
    std::shared_ptr<std::function<void()>> handler_;
};

class FakePanel final : public EditorColorPanel {
public:
    Platform::Color color() const override { return panelColor; }
    // Blue, and so different from the red the test picks in the well, which shows which of the two
    // sources the model used.
    Platform::Color panelColor { 0, 0, 1, 1 };
};

// The owner's write-back: the value's layers into the theme shadow, its shadowChanged, then the well re-synced.
struct WriteBack {
    std::shared_ptr<ZelvoTheme> theme;
    std::shared_ptr<Shadow> themeShadow;
    std::shared_ptr<ShadowModel> model;
    // Declared last, so it is destroyed before the model and the theme shadow that its sink works
    // with.
    Platform::AnyCancellable token;

    WriteBack(std::shared_ptr<ZelvoTheme> theme_, std::shared_ptr<Shadow> shadow, std::shared_ptr<EditorColorWell> well = nullptr,
        std::shared_ptr<EditorColorPanel> panel = nullptr)
        : theme(std::move(theme_))
        , themeShadow(std::move(shadow))
        , model(ShadowModel::make(std::move(well), std::move(panel)))
    {
        ShadowModel::Layers layers;
        for (const auto& themeLayer : themeShadow->shadows)
            layers.push_back(std::make_shared<Layer>(*themeLayer));
        // The copied layers are assigned before the subscription below, so filling the model is
        // not written back to the theme.
        model->shadows = layers;
        std::weak_ptr<ShadowModel> weak = model;
        // The model is captured weakly because its own publisher holds this sink; a strong pointer
        // would make the model keep itself alive. The sink also captures this object's address, so
        // a WriteBack must stay where it was constructed.
        token = model->shadowValueChanged.sink([this, weak](const std::shared_ptr<Shadow>& value) {
            themeShadow->shadows = value->shadows;
            themeShadow->shadowChanged.send(themeShadow);
            if (auto self = weak.lock())
                self->resyncWell();
        });
    }
};

}

TEST(ShadowModel, Snapping)
{
    struct Row {
        double offset;
        bool coarse;
        double expected;
    };
    // Fine snapping rounds to tenths and coarse snapping to even numbers, with halves going away
    // from zero: coarse 3 is 1.5 steps of 2, rounds to 2 steps and gives 4, and fine 0.25 gives
    // 0.3. Results are held within -50 to 50, and not-a-number becomes 0.
    const Row rows[] = {
        { 3.3, false, 3.3 },
        { 3.3, true, 4 },
        { 1, true, 2 },
        { 3, true, 4 },
        { -3, true, -4 },
        { 0.25, false, 0.3 },
        { -0.05, false, -0.1 },
        { 60, false, 50 },
        { -73, false, -50 },
        { -73, true, -50 },
        { NAN, false, 0 },
    };
    for (const auto& row : rows) {
        auto item = layer(false, row.offset, row.offset);
        item->round = row.coarse;
        auto [x, y] = item->draggedPosition(0, 0);
        EXPECT_NEAR(x, row.expected, 1e-9) << row.offset << (row.coarse ? " coarse" : " fine");
        EXPECT_NEAR(y, row.expected, 1e-9);
    }
    // The drag adds before snapping.
    auto item = layer(false, 1, 1);
    // x is 1 + 2.04 = 3.04, which snaps to 3.0; y is 1 - 0.96 = 0.04, which snaps to 0.0.
    auto [x, y] = item->draggedPosition(2.04, -0.96);
    EXPECT_NEAR(x, 3.0, 1e-9);
    EXPECT_NEAR(y, 0.0, 1e-9);
}

TEST(ShadowModel, PositionTexts)
{
    struct Row {
        const char* text;
        double expected;
    };
    // The whole text has to be a number: a leading or trailing space, a decimal comma or a doubled
    // sign makes it 0. The comparison is exact, so "3.3" must equal the widened float, about
    // 3.29999995, and not the double 3.3.
    const Row rows[] = {
        { "12", 12 },
        { "-2.5", -2.5 },
        { "+1e1", 10 },
        { "0x1p3", 8 },
        { "3.3", double(3.3f) }, // read as a 32-bit float, widened
        { "80", 80 }, // no bounds when stored
        { "", 0 },
        { "abc", 0 },
        { " 1", 0 },
        { "1 ", 0 },
        { "1,5", 0 },
        { "--1", 0 },
        // Infinity, not-a-number and numbers beyond the float range read as unreadable text.
        { "nan", 0 },
        { "inf", 0 },
        { "-infinity", 0 },
        { "1e39", 0 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(ShadowModel::readPosition(row.text), row.expected) << '"' << row.text << '"';
}

TEST(ShadowModel, MovingLayers)
{
    struct Row {
        int dragged;
        int destination;
        std::string expected;
    };
    // The dragged layer is taken out and then inserted at the index the destination had before.
    // For 0 to 2, removing A leaves BCD, and inserting at index 2 gives BCAD; for 3 to 1, ABC
    // becomes ADBC.
    const Row rows[] = {
        { 0, 2, "BCAD" },
        { 3, 1, "ADBC" },
        { 1, 1, "ABCD" },
        { 0, 3, "BCDA" },
    };
    for (const auto& row : rows) {
        auto model = ShadowModel::make();
        ShadowModel::Layers layers;
        // Layers are told apart by id, so the resulting order can be spelled out in letters.
        std::map<std::string, char> names;
        for (char name : std::string("ABCD")) {
            layers.push_back(layer());
            names[layers.back()->id] = name;
        }
        model->shadows = layers;
        model->moveLayer(*layers[row.dragged], *layers[row.destination]);
        std::string order;
        for (const auto& item : model->shadows.value())
            order += names[item->id];
        EXPECT_EQ(order, row.expected);
    }
    // A layer no longer in the list moves nothing.
    auto model = ShadowModel::make();
    auto stranger = layer();
    // A new model already holds at least one layer, so taking the front here is valid.
    auto before = model->shadows.value();
    model->moveLayer(*stranger, *before.front());
    EXPECT_EQ(model->shadows.value(), before);
}

TEST(ShadowModel, DragStepsAndTheirEnd)
{
    auto model = ShadowModel::make();
    auto item = layer(false, 0, 0);
    model->shadows = ShadowModel::Layers { item };
    std::vector<std::pair<double, double>> sent;
    // Subscribed after the layers were assigned, so the list holds only what the drag itself
    // publishes.
    auto token = model->shadowValueChanged.sink([&](const std::shared_ptr<Shadow>& value) {
        sent.emplace_back(value->shadows.at(0)->x.value(), value->shadows.at(0)->y.value());
    });

    // The last argument asks for coarse snapping: 12.34 goes to 12 and -3 to -4. The published
    // value includes the drag while the layer's own position still reads 0.
    model->dragChanged(12.34, -3, true);
    EXPECT_EQ(item->x.value(), 0); // the drag fields only, until the end
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(sent[0].first, 12, 1e-9); // coarse
    EXPECT_NEAR(sent[0].second, -4, 1e-9);
    model->dragChanged(12.34, -3, false);
    EXPECT_NEAR(sent.back().first, 12.3, 1e-9);

    // Ending the drag limits the position but does not snap it, so 12.34 stays and -73 becomes
    // -50.
    model->dragEnded(12.34, -73);
    EXPECT_EQ(item->x.value(), 12.34); // in range, not snapped
    EXPECT_EQ(item->y.value(), -50);
    // The drag offset has to return to 0, or it would be added a second time to the position just
    // stored.
    EXPECT_EQ(item->xDrag, 0);
    // Two sends came from the drag steps and two from its end.
    EXPECT_EQ(sent.size(), 4u); // x, then y, each send the layer

    model->setPosition(item, ShadowModel::Axis::y, "nan");
    EXPECT_EQ(item->y.value(), 0);
    // Acts on the selected layer, here the only one, and the inner fill picks up the change at
    // once.
    model->toggleInner();
    EXPECT_TRUE(item->inner.value());
    ASSERT_EQ(model->innerShadowStyle.value().shadows.size(), 1u);
}

TEST(ShadowModel, FillAndEquality)
{
    auto model = ShadowModel::make();
    EXPECT_TRUE(model->innerShadowStyle.value().isPlainWhite());
    auto outer = layer(false, 1, 1);
    auto innerA = layer(true, 2, 2);
    auto innerB = layer(true, 4, 4);
    model->shadows = ShadowModel::Layers { outer, innerA, innerB };
    model->select(innerB);
    // The outer layer is left out of the fill. The offset of 10 applies to the selected layer
    // alone, so innerB moves from 4 to 14 and innerA stays at 2.
    auto fill = model->makeInnerShadowStyle(10, 0);
    ASSERT_EQ(fill.shadows.size(), 2u);
    EXPECT_EQ(fill.shadows[0].x, 2); // not selected: no drag
    EXPECT_NEAR(fill.shadows[1].x, 14, 1e-9);
    EXPECT_EQ(fill.fill, (Platform::Color { 1, 1, 1, 1 }));

    // Equality: ids and drag fields count, round does not.
    auto a = layer();
    auto b = layer();
    EXPECT_FALSE(*a == *b); // same values, other id
    auto same = std::make_shared<Layer>(false, black, std::nullopt, 15, 0, 3);
    // A new layer gets an id of its own, so the id has to be copied before the two can compare
    // equal.
    same->id = a->id;
    EXPECT_TRUE(*a == *same);
    same->round = true;
    EXPECT_TRUE(*a == *same);
    same->xDrag = 1;
    EXPECT_FALSE(*a == *same);
}

TEST(ShadowModel, PublishingSelectionAndLayers)
{
    auto model = ShadowModel::make();
    std::vector<std::shared_ptr<Shadow>> values;
    auto token = model->shadowValueChanged.sink([&](const auto& value) { values.push_back(value); });

    auto first = layer();
    auto second = layer(false, 5, 5);
    // Assigning the list publishes once and selects its first layer.
    model->shadows = ShadowModel::Layers { first, second };
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(model->selectedShadow.value(), first);
    ASSERT_EQ(values[0]->shadows.size(), 2u);
    // Published layers are copies with fresh ids, so they can be matched to the editable layers by
    // position but not by id.
    EXPECT_NE(values[0]->shadows[0]->id, first->id);
    model->publish();
    EXPECT_NE(values[1]->shadows[0]->id, values[0]->shadows[0]->id); // new ids each time

    // A layer's edit publishes once.
    values.clear();
    second->x = 7;
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0]->shadows[1]->x.value(), 7);

    // Removing the selected layer selects the first; removing the only one keeps the selection.
    model->select(second);
    model->removeShadow(*second);
    EXPECT_EQ(model->selectedShadow.value(), first);
    model->removeShadow(*first);
    EXPECT_TRUE(model->shadows.value().empty());
    // With the list empty, the selection still points at the removed layer, so a selected layer
    // need not be in the list.
    EXPECT_EQ(model->selectedShadow.value(), first);
    values.clear();
    model->publish();
    // An empty list is still published, as a shadow without layers, so an owner hears that the
    // last one went.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_TRUE(values[0]->shadows.empty());

    // Adding appends and selects; a removed layer is no longer followed.
    model->addShadow();
    auto added = model->shadows.value().back();
    EXPECT_EQ(model->selectedShadow.value(), added);
    EXPECT_EQ(added->radius.value(), 15);
    EXPECT_EQ(added->y.value(), 3);
    values.clear();
    // This layer was removed above, so editing it must no longer publish.
    first->x = 9;
    EXPECT_TRUE(values.empty());
}

TEST(ShadowModel, PanelColourOnAThemeColouredLayer)
{
    auto well = std::make_shared<FakeWell>();
    auto panel = std::make_shared<FakePanel>();
    auto model = ShadowModel::make(well, panel);
    auto coloured = std::make_shared<Layer>(false, black, std::string("primary"), 15, 0, 3);
    model->shadows = ShadowModel::Layers { coloured };
    int publishes = 0;
    auto token = model->shadowValueChanged.sink([&](const auto&) { ++publishes; });

    // Starting a colour edit activates the well exclusively and begins observing it.
    model->editColor(coloured);
    EXPECT_EQ(well->activations, (std::vector<bool> { true }));
    ASSERT_TRUE(well->observed());

    well->userPicks(red); // the panel's colour is taken, not the well's
    EXPECT_FALSE(coloured->colorId.value());
    EXPECT_EQ(coloured->color.value(), panel->panelColor);
    // The pick clears the theme colour id and sets the colour. Those are two edits of the layer,
    // and each one publishes.
    EXPECT_EQ(publishes, 2);
    EXPECT_EQ(well->handlerRuns, 1); // the re-syncs set the well with the observation detached
    EXPECT_EQ(well->color(), panel->panelColor);
    // The observation is back after the re-syncs, so the next pick will be heard as well.
    EXPECT_TRUE(well->observed());
}

TEST(ShadowModel, WriteBackIntoARealTheme)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    environment.waitUntilLoaded(theme);
    auto themeShadow = theme->addShadow();
    // The layer list is a plain vector, so this append announces nothing. With the layer the new
    // shadow came with, there are now two.
    themeShadow->shadows.push_back(std::make_shared<ShadowLayer>(true, 1, 2, 4, black, std::nullopt));
    auto before = themeShadow->shadows;
    // The theme follows the new shadow once its web-font step has renewed the subscriptions.
    environment.loop().runUntil([] { return false; }, std::chrono::milliseconds(50));

    SendLog log;
    log.watch(themeShadow->shadowChanged, "shadowChanged");
    log.watch(theme->themeChanged, "themeChanged");
    log.watch(theme->shadowsChanged, "shadowsChanged");
    WriteBack writeBack(theme, themeShadow);
    EXPECT_TRUE(log.sends.empty()); // building the model writes nothing
    // Comparing the pointers shows that the original layer objects are still in place, not equal
    // copies of them.
    EXPECT_EQ(themeShadow->shadows, before);

    // One edit runs the full round: the model publishes, the sink swaps the theme shadow's layers,
    // and the theme reacts. The value arrives snapped to tenths, as 12.3.
    writeBack.model->shadows.value()[0]->x = 12.34;
    // The theme subscribed to the shadow before this log did, so its answer is logged first.
    EXPECT_EQ(log.sends, (std::vector<std::string> { "themeChanged", "shadowsChanged", "shadowChanged" }));
    ASSERT_EQ(themeShadow->shadows.size(), 2u);
    // Write-back replaces the layer objects, so pointers taken from the shadow earlier no longer
    // refer to its current layers.
    EXPECT_NE(themeShadow->shadows[0], before[0]);
    EXPECT_NEAR(themeShadow->shadows[0]->x.value(), 12.3, 1e-9);
    EXPECT_TRUE(themeShadow->shadows[1]->inner.value());
    // Lets the loop run on while the theme and the write-back still exist.
    environment.loop().runUntil([] { return false; }, std::chrono::milliseconds(20));
}
