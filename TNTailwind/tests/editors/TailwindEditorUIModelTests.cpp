/*
 * Tests the state shared by the editor's panes, above all the link between the selected shadow and
 * its editing model. Selecting a shadow builds a fresh model from copies of its layers and
 * subscribes to it; an edit in that model then replaces the layers of the selected shadow and
 * announces it once. Selecting nothing drops both the model and the subscription. The remaining
 * selections and the font lookup are checked to be empty at first and independent of each other.
 */
#include "support/ItemTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <Platform/PublisherFilters.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;

namespace {

// A well that counts how often its observer heard a colour.
class CountingWell final : public EditorColorWell {
public:
    Platform::Color color() const override { return color_; }
    void setColor(const Platform::Color& color) override
    {
        color_ = color;
        // A real well reports programmatic changes too while observed; the model must not be observing now.
        if (handler_)
            ++heardOwnColor;
    }
    void activate(bool) override { }
    // The token holds the same pointer it compares with, so cancelling an earlier observation
    // cannot remove a handler installed later.
    Platform::AnyCancellable observeColor(std::function<void()> handler) override
    {
        handler_ = std::make_shared<std::function<void()>>(std::move(handler));
        auto held = handler_;
        return Platform::AnyCancellable([this, held] {
            if (handler_ == held)
                handler_.reset();
        });
    }
    int heardOwnColor = 0;

private:
    Platform::Color color_;
    std::shared_ptr<std::function<void()>> handler_;
};

// The layers differ in every field, including a negative offset, a theme colour id and a
// half-transparent colour, so a field that is swapped or lost in copying shows up.
std::shared_ptr<Shadow> threeLayerShadow()
{
    return std::make_shared<Shadow>("glow",
        std::vector<std::shared_ptr<ShadowLayer>> { std::make_shared<ShadowLayer>(false, 1, 2, 3, Platform::Color { 1, 0, 0, 1 }, std::nullopt),
            std::make_shared<ShadowLayer>(true, 4, 5, 6, Platform::Color { 0, 1, 0, 1 }, "brand"),
            std::make_shared<ShadowLayer>(false, -7, 8, 9, Platform::Color { 0, 0, 1, 0.5 }, std::nullopt) });
}

}

TEST(TailwindEditorUIModel, NewModelHasNoSelections)
{
    auto model = TailwindEditorUIModel::make();
    EXPECT_FALSE(model->selectedFontStyle.value());
    EXPECT_FALSE(model->selectedFontFamily.value());
    EXPECT_FALSE(model->selectedTypography.value());
    EXPECT_EQ(model->selectedTypographyStyle.value(), TailwindEditorUIModel::TypographyStyle::body);
    // The lookup function is empty at first. Calling an empty std::function throws, so the font
    // query has to check for it and answer with nothing.
    EXPECT_FALSE(model->fontInfoForResource);
    EXPECT_FALSE(model->fontInfo("any"));
    EXPECT_FALSE(model->selectedShadow.value());
    EXPECT_FALSE(model->shadowModel.value());
    EXPECT_FALSE(model->shadowChangedSub);
}

TEST(TailwindEditorUIModel, SelectingAShadowBuildsItsModelAndWritesNothing)
{
    auto model = TailwindEditorUIModel::make();
    auto shadow = threeLayerShadow();
    SendLog log;
    log.watch(shadow->shadowChanged, "shadowChanged");
    std::vector<std::shared_ptr<ShadowModel>> announced;
    // The publisher hands a new subscriber the current value first; dropping it leaves only the
    // changes made after this point.
    auto token = Platform::dropFirst(model->shadowModel.publisher()).sink([&](const std::shared_ptr<ShadowModel>& m) { announced.push_back(m); });

    model->selectedShadow = shadow;
    auto first = model->shadowModel.value();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->shadows.value().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& editable = *first->shadows.value()[i];
        const auto& source = *shadow->shadows[i];
        EXPECT_EQ(editable.inner.value(), source.inner.value());
        EXPECT_EQ(editable.x.value(), source.x.value());
        EXPECT_EQ(editable.y.value(), source.y.value());
        EXPECT_EQ(editable.radius.value(), source.radius.value());
        EXPECT_EQ(editable.color.value(), source.color.value());
        EXPECT_EQ(editable.colorId.value(), source.colorId.value());
    }
    // Observers are told before the layers are set: they see the new model in its default state.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], first);

    // Choosing the same shadow again is not skipped: it builds another model, so a pointer kept
    // from the first selection is out of date.
    model->selectedShadow = shadow;
    auto second = model->shadowModel.value();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->shadows.value().size(), 3u);
    // Neither selection may announce a change, since the layers are only copied out of the shadow.
    EXPECT_EQ(log.sends.size(), 0u);
    EXPECT_EQ(shadow->shadows.size(), 3u);
}

TEST(TailwindEditorUIModel, AnEditReachesTheSelectedShadowOnce)
{
    auto well = std::make_shared<CountingWell>();
    // The factory gives each model the counting well, which lets the test see what the model sets
    // on it.
    auto model = TailwindEditorUIModel::make([well] { return ShadowModel::make(well); });
    auto shadow = threeLayerShadow();
    auto id = shadow->id;
    SendLog log;
    log.watch(shadow->shadowChanged, "shadowChanged");
    model->selectedShadow = shadow;
    auto editable = model->shadowModel.value();

    editable->shadows.value()[1]->radius = 20;
    EXPECT_EQ(log.count("shadowChanged"), 1u);
    // The edit replaces the layers inside the existing shadow, so its id and name stay the same
    // and references to it remain valid.
    EXPECT_EQ(shadow->id, id);
    EXPECT_EQ(shadow->name.value(), "glow");
    ASSERT_EQ(shadow->shadows.size(), 3u);
    // The selected layer is the first one, so the well shows its red even though the second layer
    // was edited.
    EXPECT_EQ(shadow->shadows[1]->radius.value(), 20);
    // The rebuild re-synchronised the well to the selected layer without the well's handler hearing it.
    EXPECT_EQ(well->color(), (Platform::Color { 1, 0, 0, 1 }));
    EXPECT_EQ(well->heardOwnColor, 0);
}

TEST(TailwindEditorUIModel, AfterNoneTheOldModelsEditsReachNothing)
{
    auto model = TailwindEditorUIModel::make();
    auto shadow = threeLayerShadow();
    model->selectedShadow = shadow;
    // Kept by a strong pointer so that the model outlives its deselection and the edits below
    // really take place.
    auto old = model->shadowModel.value();
    model->selectedShadow = nullptr;
    EXPECT_FALSE(model->shadowModel.value());
    EXPECT_FALSE(model->shadowChangedSub);

    SendLog log;
    log.watch(shadow->shadowChanged, "shadowChanged");
    old->shadows.value()[0]->x = 30;
    old->addShadow();
    EXPECT_TRUE(log.sends.empty());
    EXPECT_EQ(shadow->shadows.size(), 3u);
    // The source layer still has its original 1, which shows that the model edits copies and not
    // the shadow's own layers.
    EXPECT_EQ(shadow->shadows[0]->x.value(), 1);
}

TEST(TailwindEditorUIModel, EmptyShadowAndIndependentSelections)
{
    auto model = TailwindEditorUIModel::make();
    // A new shadow model starts with a default layer, so an empty shadow must replace that list
    // with an empty one.
    model->selectedShadow = std::make_shared<Shadow>("empty", std::vector<std::shared_ptr<ShadowLayer>> {});
    ASSERT_TRUE(model->shadowModel.value());
    EXPECT_TRUE(model->shadowModel.value()->shadows.value().empty());

    model->selectedTypographyStyle = TailwindEditorUIModel::TypographyStyle::h3;
    model->selectedTypography = Typography::make("article");
    // Choosing a typography after the style must not set the style back to body.
    EXPECT_EQ(model->selectedTypographyStyle.value(), TailwindEditorUIModel::TypographyStyle::h3);

    model->fontInfoForResource = [](const std::string& id) -> std::optional<TailwindEditorUIModel::FontInfo> {
        if (id == "known")
            return TailwindEditorUIModel::FontInfo { true, "Known Sans", std::nullopt };
        return std::nullopt;
    };
    // The query passes the id through to the installed function and hands back its answer,
    // including none for an unknown id.
    EXPECT_EQ(model->fontInfo("known")->name, "Known Sans");
    EXPECT_FALSE(model->fontInfo("other"));
}
