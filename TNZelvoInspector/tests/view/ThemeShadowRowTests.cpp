// The theme shadow row over a real context, theme and recording page: the pop-up's entries, choosing a named
// shadow or "Custom" (the layers stay in the value), the editor's writes and their echo, and names no entry has.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/ShadowModel.h>
#include <TNZelvoInspector/ThemeShadowContextModel.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/ShadowView.h>
#include <TNZelvoInspector/view/ThemeShadowVC.h>

#include <TNTailwind/theme/Shadow.h>
#include <TNTailwindUI/ShadowEditor.h>
#include <TNZelvoUITesting/Harness.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::EditPhase;
using TNZelvoExtensions::TNThemeShadowValue;

namespace {

// A base class is constructed before the members of the struct deriving from it, so the
// application exists by the time a fixture's row member is built. Qt requires a QApplication
// before the first QWidget.
struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

// The constructor's own id stays unless one is passed. Passing it lets a test predict the pop-up
// key: "BRAND-1" given here is expected as "brand-1" in the row's index.
std::shared_ptr<TNTailwind::Shadow> themeShadow(const std::string& name, const std::string& id = "")
{
    auto shadow = std::make_shared<TNTailwind::Shadow>(name, std::vector<std::shared_ptr<TNTailwind::ShadowLayer>> {});
    if (!id.empty())
        shadow->id = id;
    return shadow;
}

// Every argument but x is fixed, so two layers made here differ in that one number.
std::shared_ptr<TNThemeShadowValue::Shadow> layer(double x)
{
    return std::make_shared<TNThemeShadowValue::Shadow>(false, Platform::Color { 0, 0, 0, 0.5 }, std::nullopt, 10, x, 4);
}

// Members are destroyed in reverse order, so the row goes before the row environment, registry,
// context and page declared above it. Keep the row below whatever it is bound to.
struct ShadowRow : ApplicationFirst {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    ModelRegistry models;
    RowEnvironment rowEnvironment;
    ThemeShadowVC row;
    std::shared_ptr<ThemeShadowContextModel> model;

    // The page stores into the same context the model reads, which is what lets a write come back
    // to the row as an echo. The theme's lists are filled here, before bind(), because the pop-up
    // is built from them during binding.
    explicit ShadowRow(std::vector<std::shared_ptr<TNTailwind::Shadow>> customShadows = {})
    {
        registerBuiltins(models);
        page->store = context;
        environment.theme->shadows.set(std::move(customShadows));
        environment.theme->baseShadows.set({ themeShadow("sm"), themeShadow("md"), themeShadow("Glow", "Glow") });
        row.resize(320, 136);
    }

    // Replaces the whole "shade" value with one that has a "base" entry alone. Before bind() this
    // sets the starting value; afterwards it acts as a change made behind the row's back.
    void store(const TNThemeShadowValue& value)
    {
        ResponsiveContextValue stored;
        stored.setShadow("base", value);
        context->setValue<std::optional<ContextValue>>("shade", ContextValue::responsive(stored));
    }

    // Returns void because GoogleTest's ASSERT macros need a void function.
    void bind()
    {
        auto made = makeItemModel(environment.params(property(R"({"identifier":"S","title":"Shade","responsive":true,"kind":"themeShadow",)"
                                                                R"("themeShadow":{"propertyName":"shade","mode":"box"}})"),
                                      context, page),
            models);
        model = std::dynamic_pointer_cast<ThemeShadowContextModel>(made);
        ASSERT_TRUE(model);
        // Set before configure so that the margin checks can tell the padding from the editor's
        // room: 6 with the editor hidden, 6 + 114 with it shown.
        model->bottomPadding = 6;
        row.configure(model, rowEnvironment);
    }

    // Keys are the lower-cased ones of the row's index. A missing key gives the index's size, one
    // past the last item, not -1.
    int indexOf(const std::string& key) const
    {
        const auto& index = row.shadowValueIndex();
        return int(std::find(index.begin(), index.end(), key) - index.begin());
    }

    /// What the user's choice of a pop-up item does.
    void choose(int index)
    {
        row.popupButton()->setCurrentIndex(index);
        // Qt sends activated for a user's choice and not for setCurrentIndex, so it is sent by
        // hand, after the index has changed as it would be for a real click.
        emit row.popupButton()->activated(index);
    }

    // Call numbers start at 0 in the order the page received the writes, and at() throws if there
    // was no such write.
    TNThemeShadowValue written(std::size_t call) const { return page->calls.at(call).value->payload<ResponsiveContextValue>()->shadowValue("base"); }
};

// QComboBox marks an inserted separator by this role's text; the item has no type of its own to
// ask for.
bool isSeparator(const QComboBox& popup, int index)
{
    return popup.itemData(index, Qt::AccessibleDescriptionRole).toString() == QStringLiteral("separator");
}

}

// Without custom shadows the two separators stand side by side, giving six items. In the second
// case the custom "md" shares its name with a base shadow and is dropped, so "Brand" alone stands
// between the separators and the count is seven.
TEST(ThemeShadowVC, PopupListsCustomThenCustomShadowsThenBaseShadows)
{
    struct Case {
        const char* description;
        std::vector<std::shared_ptr<TNTailwind::Shadow>> custom;
        std::vector<std::string> index;
        std::vector<QString> titles;
    };
    // An empty string in the index marks a separator's place; the title at that place is not
    // compared.
    const Case cases[] = {
        { "no custom shadows", {}, { "tn:customshadow", "", "", "sm", "md", "glow" }, { "Custom", "", "", "sm", "md", "Glow" } },
        { "a custom \"md\" is left out, the base one stays", { themeShadow("md"), themeShadow("Brand", "BRAND-1") },
            { "tn:customshadow", "", "brand-1", "", "sm", "md", "glow" }, { "Custom", "", "Brand", "", "sm", "md", "Glow" } },
    };
    for (const auto& entry : cases) {
        ShadowRow fixture(entry.custom);
        fixture.bind();
        EXPECT_EQ(fixture.row.shadowValueIndex(), entry.index) << entry.description;
        auto& popup = *fixture.row.popupButton();
        // Fatal on purpose: the loop below uses the pop-up's positions to read the expected lists,
        // so a different count could read past their end.
        ASSERT_EQ(popup.count(), int(entry.titles.size())) << entry.description;
        for (int i = 0; i < popup.count(); ++i) {
            EXPECT_EQ(isSeparator(popup, i), entry.index[std::size_t(i)].empty()) << entry.description << " item " << i;
            if (!isSeparator(popup, i))
                EXPECT_EQ(popup.itemText(i), entry.titles[std::size_t(i)]) << entry.description;
        }
        EXPECT_EQ(popup.currentIndex(), fixture.indexOf("md")) << "no stored value reads as the default \"md\"";
        EXPECT_TRUE(fixture.page->calls.empty()) << "binding writes nothing";
    }
}

// Goes from custom to "glow" and back. The first write must hold the name together with both
// layers, which is why the second, without a name, can equal the value the test began with.
TEST(ThemeShadowVC, ANamedShadowKeepsTheLayersAndCustomBringsThemBack)
{
    ShadowRow fixture;
    const TNThemeShadowValue custom(std::nullopt, { layer(1), layer(2) });
    fixture.store(custom);
    fixture.bind();
    EXPECT_TRUE(fixture.row.isShadowEditorShown());
    EXPECT_EQ(fixture.row.bottomMargin(), 6 + 114);
    EXPECT_EQ(fixture.row.popupButton()->currentIndex(), 0);
    EXPECT_EQ(fixture.row.shadowModel()->shadows().size(), 2u);
    // Stops here if binding wrote something, since the checks below take call 0 to be the user's
    // first choice.
    ASSERT_TRUE(fixture.page->calls.empty());

    fixture.choose(fixture.indexOf("glow"));
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].phase, EditPhase::committed);
    EXPECT_EQ(fixture.page->calls[0].title, "Shade");
    auto named = fixture.written(0);
    EXPECT_EQ(named.themeShadowName, "glow") << "the standardized name, lower-cased";
    EXPECT_EQ(named, TNThemeShadowValue("glow", custom.shadows)) << "the same layers kept inside the value";
    EXPECT_FALSE(fixture.row.isShadowEditorShown());
    // The row itself is not shown in this test, so isVisible would be false in either state.
    // isVisibleTo asks whether the box would appear if the row did.
    EXPECT_FALSE(fixture.row.shadowBox()->isVisibleTo(&fixture.row));
    EXPECT_EQ(fixture.row.bottomMargin(), 6);
    EXPECT_EQ(fixture.model->height(320), 22);

    fixture.choose(0);
    ASSERT_EQ(fixture.page->calls.size(), 2u);
    EXPECT_EQ(fixture.written(1), custom) << "no name, the layers back";
    EXPECT_TRUE(fixture.row.isShadowEditorShown());
    EXPECT_EQ(fixture.row.bottomMargin(), 6 + 114);
    // The height differs from the one for a named shadow by the editor's 114: 136 - 22.
    EXPECT_EQ(fixture.model->height(320), 136);
}

TEST(ThemeShadowVC, AnEditorEditIsWrittenOnceAndItsEchoDoesNotReload)
{
    ShadowRow fixture;
    fixture.store(TNThemeShadowValue(std::nullopt, { layer(1), layer(2) }));
    fixture.bind();
    // Holding these pointers keeps the old layers alive, so a reloaded layer could not reuse an
    // address and pass the pointer comparison below.
    const auto layers = fixture.row.shadowModel()->shadows();
    int echoes = 0;
    // Counts what the model announces, so the pointer check is known to come after at least one
    // echo.
    auto echo = fixture.model->shadowChanged.sink([&] { ++echoes; });

    fixture.row.shadowView()->list()->addButton()->click();
    ASSERT_EQ(fixture.page->calls.size(), 1u) << "one layer edit, one write";
    EXPECT_EQ(fixture.page->calls[0].phase, EditPhase::committed);
    EXPECT_EQ(fixture.written(0).shadows.size(), 3u);
    EXPECT_GE(echoes, 1) << "the host's write came back through the context";
    const auto after = fixture.row.shadowModel()->shadows();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].get(), layers[0].get()) << "the echo did not reload the layers";
    EXPECT_EQ(after[1].get(), layers[1].get());

    // The same value published twice is written once.
    const ShadowEdit edit { TNThemeShadowValue(std::nullopt, { layer(7) }), EditPhase::committed };
    // Sent straight through the signal, past the editor's controls. The first send raises the
    // count from 1 to 2, the second leaves it there.
    fixture.row.shadowModel()->shadowEdited.send(edit);
    fixture.row.shadowModel()->shadowEdited.send(edit);
    EXPECT_EQ(fixture.page->calls.size(), 2u);
}

TEST(ThemeShadowVC, ANameWithoutAnEntryLeavesTheSelectionAndHidesTheEditor)
{
    ShadowRow fixture;
    fixture.store(TNThemeShadowValue("Glow", { layer(1) }));
    fixture.bind();
    const int glow = fixture.indexOf("glow");
    EXPECT_EQ(fixture.row.popupButton()->currentIndex(), glow) << "names compare lower-cased";
    EXPECT_FALSE(fixture.row.isShadowEditorShown());

    fixture.store(TNThemeShadowValue(std::nullopt, { layer(1) }));
    fixture.environment.drain();
    EXPECT_TRUE(fixture.row.isShadowEditorShown()) << "a stored change reloads the row";
    EXPECT_EQ(fixture.row.popupButton()->currentIndex(), 0);

    // Selects "glow" first so there is a position to keep: index 0, left from the step before,
    // would not show whether the unknown name had reset the pop-up.
    fixture.choose(glow);
    fixture.store(TNThemeShadowValue("nowhere", { layer(1) }));
    fixture.environment.drain();
    EXPECT_EQ(fixture.row.popupButton()->currentIndex(), glow);
    EXPECT_FALSE(fixture.row.isShadowEditorShown());
    EXPECT_EQ(fixture.row.bottomMargin(), 6);
}

// The second model reads an empty context and has its own theme, so each check can tell which of
// the two models the row follows.
TEST(ThemeShadowVC, AReboundRowForgetsItsEarlierModel)
{
    ShadowRow fixture;
    fixture.store(TNThemeShadowValue(std::nullopt, { layer(1) }));
    fixture.bind();
    auto first = fixture.model;
    auto params = fixture.environment.params(
        property(R"({"identifier":"S","title":"Other","responsive":true,"kind":"themeShadow","themeShadow":{"propertyName":"shade","mode":"box"}})"),
        Context::make(), fixture.page);
    auto secondTheme = TNTailwind::ZelvoTheme::make();
    params.theme = secondTheme;
    auto second = std::dynamic_pointer_cast<ThemeShadowContextModel>(makeItemModel(params, fixture.models));
    ASSERT_TRUE(second);
    fixture.row.configure(second, fixture.rowEnvironment);
    EXPECT_FALSE(fixture.row.isShadowEditorShown()) << "the second model's default is named";
    EXPECT_EQ(fixture.row.shadowModel()->editor->theme.value(), secondTheme);

    // Sends a third theme, equal to neither model's. Events are processed before the check,
    // because a queued change that had not yet arrived would let it pass for nothing.
    fixture.environment.theme->shadowsChanged.send(TNTailwind::ZelvoTheme::make());
    QApplication::processEvents();
    EXPECT_EQ(fixture.row.shadowModel()->editor->theme.value(), secondTheme) << "the earlier model's theme is not heard";
    // The row now shows what no model holds; a reload would hide the editor.
    fixture.row.showShadowEditor(std::nullopt);
    first->shadowChanged.send();
    EXPECT_TRUE(fixture.row.isShadowEditorShown()) << "nor its value changes";
    // Flipped by hand, so that a row still listening to the first model would show it by putting
    // that model's state back.
    fixture.row.shadowModel()->enabled = false;
    first->enabledChanged.send();
    EXPECT_FALSE(fixture.row.shadowModel()->enabled) << "nor its enabled changes";
    // The counterpart to the silent cases: the same forced-open editor closes on this signal, so
    // the row was listening all along, just not to the first model.
    second->shadowChanged.send();
    EXPECT_FALSE(fixture.row.isShadowEditorShown()) << "the new model's are heard";
    EXPECT_TRUE(fixture.page->calls.empty());
}
