/*
 * Exercises the link between a TypographyStyle and the controls that edit it. ColorManager::bind
 * loads a style's colours and margin into light and dark colour models and a margin model; after
 * that, a user's change in a model is written back to the style bound last. The cases watch
 * styleChanged through a SendLog, since loading must send nothing while an edit must. A stored
 * value the controls can't show, such as an unknown strip id, stays as it is until the user
 * changes that part.
 */
#include "support/ItemTestSupport.h"
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/ColorManager.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::ThemeEnvironment;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::TNThemeColorValue;
using TNZelvoExtensions::TNThemeSpacingValue;

namespace {

// The custom list holds the three strips set up here for stored ids to resolve to, while an id
// such as "gone" belongs to none of them. Nothing is bound at first, so each case calls bind
// before it uses a model.
struct Fixture {
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    std::shared_ptr<ColorStrip> brand = std::make_shared<ColorStrip>("brand", "#336699");
    std::shared_ptr<ColorStrip> deep = std::make_shared<ColorStrip>("Deep", "#112233");
    std::shared_ptr<ColorStrip> sky = std::make_shared<ColorStrip>("Sky", "#88CCFF");
    ColorManager manager;

    Fixture() { theme->colorStrips = { brand, deep, sky }; }

    // Without an argument the colour is absent, which is not the same as holding the no-colour
    // strip. The margin and link colours keep what make() gave them.
    std::shared_ptr<TypographyStyle> style(std::optional<TNThemeColorValue> color = std::nullopt)
    {
        auto style = TypographyStyle::make();
        style->color = std::move(color);
        return style;
    }
};

// Puts all four parts into one text, so a comparison also catches a part that changed by mistake.
// "~" marks a dark part that isn't stored, as in "brand/600 dark ~/~", and "absent" a colour that
// isn't there at all.
std::string describe(const std::optional<TNThemeColorValue>& v)
{
    if (!v)
        return "absent";
    return v->colorStripId + "/" + v->shade.title() + " dark " + v->darkColorStripId.value_or("~") + "/"
        + (v->darkShade ? v->darkShade->title() : std::string("~"));
}

// Sets two sides; the other sides, the spacing ids and the links keep the defaults of
// TNThemeSpacingValue.
TNThemeSpacingValue marginWith(float top, float left)
{
    TNThemeSpacingValue value;
    value.top = top;
    value.left = left;
    return value;
}

}

TEST(ColorManager, BindingLoadsTheControlsAndWritesNothing)
{
    Fixture f;
    // Asked from the strip, because colours store the standardized name, which need not be spelled
    // like the name "Deep".
    auto deepId = f.deep->standardizedColorName();
    auto style = f.style(TNThemeColorValue { "brand", Brightness::sixHunred, deepId, Brightness::threeHunred });
    style->linkColor = TNThemeColorValue { "brand", Brightness::twoHunred, std::nullopt, std::nullopt };
    style->linkColorHover = TNThemeColorValue { "brand", Brightness::twoHunred, std::nullopt, Brightness::sevenHunred };
    style->margin = marginWith(2.9f, -2.9f);
    SendLog log;
    // Watching starts after the style is filled, so the assignments above don't count and a send
    // can only come from bind.
    log.watch(style->styleChanged, "style");

    f.manager.bind(f.theme, style);
    EXPECT_EQ(f.manager.colorModel->colorStrip.value(), f.brand);
    EXPECT_EQ(f.manager.colorModel->brightness.value(), Brightness::sixHunred);
    EXPECT_EQ(f.manager.colorModelDark->colorStrip.value(), f.deep);
    EXPECT_EQ(f.manager.colorModelDark->brightness.value(), Brightness::threeHunred);
    // No dark strip: the no-colour strip at 500, or at the dark shade when there is one.
    EXPECT_EQ(f.manager.linkColorModelDark->colorStrip.value()->id, ColorStrip::noneId());
    EXPECT_EQ(f.manager.linkColorModelDark->brightness.value(), Brightness::fiveHunred);
    EXPECT_EQ(f.manager.linkColorModelHoverDark->colorStrip.value()->id, ColorStrip::noneId());
    EXPECT_EQ(f.manager.linkColorModelHoverDark->brightness.value(), Brightness::sevenHunred);
    // Absent colours show no colour at 500.
    EXPECT_EQ(f.manager.linkColorModelVisited->colorStrip.value()->id, ColorStrip::noneId());
    EXPECT_EQ(f.manager.linkColorModelVisited->brightness.value(), Brightness::fiveHunred);
    // Margins are cut toward zero.
    EXPECT_EQ(f.manager.marginModel->top.value(), 2);
    EXPECT_EQ(f.manager.marginModel->left.value(), -2);
    EXPECT_EQ(f.manager.marginModel->theme.value(), f.theme);

    EXPECT_TRUE(log.sends.empty());
    // Shown as no colour at 500, yet still absent in the style: showing a value is not an edit.
    EXPECT_FALSE(style->linkColorVisited.value());
    EXPECT_EQ(describe(style->color.value()), "brand/600 dark " + deepId + "/300");
}

TEST(ColorManager, UserChangesWriteTheOnePartThatChanged)
{
    // expected has the format of describe, with {sky} and {deep} in place of ids. Those are known
    // only once a row's own Fixture exists, so the loop fills them in.
    struct Row {
        const char* description;
        std::optional<TNThemeColorValue> stored;
        std::function<void(Fixture&)> change;
        std::string expected;
    };
    auto deepId = [](Fixture& f) { return f.deep->standardizedColorName(); };
    // Where no colour is stored, the first edit has to make a whole value, so untouched parts take
    // what the controls show: none at 500, both light and dark. Where one is stored, the missing
    // dark parts stay missing.
    const std::vector<Row> rows {
        { "a dark strip pick stores only the dark strip id", TNThemeColorValue { "brand", Brightness::sixHunred, std::nullopt, Brightness::threeHunred },
            [](Fixture& f) { f.manager.colorModelDark->chooseColorStrip(f.sky); }, "brand/600 dark {sky}/300" },
        { "shade 700 in the dark control of an absent colour starts from what the controls show", std::nullopt,
            [](Fixture& f) { f.manager.colorModelDark->pickBrightness(Brightness::sevenHunred); }, "none/500 dark none/700" },
        { "a light strip pick on an absent colour", std::nullopt, [](Fixture& f) { f.manager.colorModel->chooseColorStrip(f.deep); },
            "{deep}/500 dark none/500" },
        { "an unknown light strip keeps its id when only its shade changes", TNThemeColorValue { "gone", Brightness::sevenHunred, std::nullopt, std::nullopt },
            [](Fixture& f) { f.manager.colorModel->pickBrightness(Brightness::twoHunred); }, "gone/200 dark ~/~" },
        { "an unknown light strip is replaced when the user picks a strip", TNThemeColorValue { "gone", Brightness::sevenHunred, std::nullopt, std::nullopt },
            [](Fixture& f) { f.manager.colorModel->chooseColorStrip(f.brand); }, "brand/700 dark ~/~" },
        { "drag steps write nothing, the drag end writes the shade", TNThemeColorValue { "brand", Brightness::sixHunred, std::nullopt, std::nullopt },
            [](Fixture& f) {
                // The stored shade stays at 600 through both steps; only endDrag turns it into
                // 800.
                f.manager.colorModel->dragBrightness(Brightness::sevenHunred);
                f.manager.colorModel->dragBrightness(Brightness::eightHunred);
                f.manager.colorModel->endDrag(Brightness::eightHunred);
            },
            "brand/800 dark ~/~" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Fixture f;
        auto style = f.style(row.stored);
        f.manager.bind(f.theme, style);
        // An unknown id makes the control show no colour at 500, though 700 is stored. Edits work
        // on the stored value, not on the shown one: picking brand gives brand/700, and picking
        // shade 200 gives gone/200.
        if (row.stored && row.stored->colorStripId == "gone") {
            EXPECT_EQ(f.manager.colorModel->colorStrip.value()->id, ColorStrip::noneId());
            EXPECT_EQ(f.manager.colorModel->brightness.value(), Brightness::fiveHunred);
        }
        SendLog log;
        log.watch(style->styleChanged, "style");
        row.change(f);
        std::string expected = row.expected;
        const std::vector<std::pair<std::string, std::string>> tokens { { "{sky}", f.sky->standardizedColorName() }, { "{deep}", deepId(f) } };
        // Replaces the first occurrence of each token, which is enough because no row uses one
        // twice.
        for (const auto& [token, id] : tokens)
            if (auto at = expected.find(token); at != std::string::npos)
                expected.replace(at, token.size(), id);
        EXPECT_EQ(describe(style->color.value()), expected);
        // The drag row reaches the same two sends as a single pick, so its intermediate steps
        // added none.
        EXPECT_EQ(log.count("style"), 2u);
    }
}

TEST(ColorManager, MarginsLoadCutStoreWholeAndDropRepeats)
{
    Fixture f;
    auto style = f.style();
    TNThemeSpacingValue stored;
    // The model holds whole numbers, and converting NaN or 1e30 directly to a 64-bit integer is
    // undefined in C++. NaN therefore has to load as 0 and the huge value as the largest integer.
    stored.top = std::numeric_limits<float>::quiet_NaN();
    stored.bottom = 1e30f;
    stored.topSpacingId = "4";
    stored.linkVertical = std::nullopt;
    style->margin = stored;
    f.manager.bind(f.theme, style);
    EXPECT_EQ(f.manager.marginModel->top.value(), 0);
    EXPECT_EQ(f.manager.marginModel->bottom.value(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(f.manager.marginModel->topSpacingId.value(), "4");
    EXPECT_FALSE(f.manager.marginModel->linkVertical.value());

    SendLog log;
    log.watch(style->styleChanged, "style");
    // Setting one side must not lose the rest of the margin: topSpacingId is still "4" at the end.
    f.manager.marginModel->setTop(6);
    f.manager.marginModel->publishSpacingValue(); // equal to the one before: not stored again
    f.manager.marginModel->setLeft(1);
    // Three publications but two sends: one for top 6, none for the repeat, one for left 1.
    EXPECT_EQ(log.count("style"), 2u);
    ASSERT_TRUE(style->margin.value());
    EXPECT_EQ(style->margin.value()->top, 6.0f);
    EXPECT_EQ(style->margin.value()->left, 1.0f);
    EXPECT_EQ(style->margin.value()->topSpacingId, "4");
}

TEST(ColorManager, AStyleWithoutMarginStartsFromTheEmptyMargin)
{
    Fixture f;
    auto first = f.style();
    // Puts 4 into the model, so that the 0 seen after the second bind shows a real reset and not a
    // value that was there from the start.
    first->margin = marginWith(4, 0);
    auto second = f.style();
    second->margin = std::nullopt;
    f.manager.bind(f.theme, first);
    EXPECT_EQ(f.manager.marginModel->top.value(), 4);
    f.manager.bind(f.theme, second);
    EXPECT_EQ(f.manager.marginModel->top.value(), 0);
    EXPECT_FALSE(second->margin.value());

    // The first edit creates the margin from empty sides plus the new left 3. If the model still
    // held the first style's 4, it would be written into the second style here.
    f.manager.marginModel->setLeft(3);
    ASSERT_TRUE(second->margin.value());
    EXPECT_EQ(second->margin.value()->top, 0.0f);
    EXPECT_EQ(second->margin.value()->left, 3.0f);
    EXPECT_EQ(first->margin.value()->left, 0.0f);
}

TEST(ColorManager, AfterARebindChangesReachTheNewStyleOnly)
{
    Fixture f;
    auto a = f.style();
    auto b = f.style();
    f.manager.bind(f.theme, a);
    // There is no unbind step: the second bind alone has to cut the link to a, or the edits below
    // would go into both styles.
    f.manager.bind(f.theme, b);
    f.manager.linkColorModelHover->chooseColorStrip(f.sky);
    f.manager.marginModel->setTop(9);
    EXPECT_FALSE(a->linkColorHover.value());
    // Compared with a newly made style because a's margin was never set, so it must still have its
    // default.
    EXPECT_EQ(a->margin.value()->top, TypographyStyle::make()->margin.value()->top);
    ASSERT_TRUE(b->linkColorHover.value());
    EXPECT_EQ(b->linkColorHover.value()->colorStripId, f.sky->standardizedColorName());
    EXPECT_EQ(b->margin.value()->top, 9.0f);
}

TEST(ColorManager, ShowingEveryStyleOfALockedBaseTypographySendsNothing)
{
    Fixture f;
    auto base = Typography::make("article");
    // No strip in the theme is called "gone", so a bind that wrote back what the dark control
    // shows would lose this id.
    base->h2->color = TNThemeColorValue { "sky", Brightness::fourHunred, "gone", Brightness::nineHunred };
    base->quote->linkColor = TNThemeColorValue { f.sky->standardizedColorName(), Brightness::fourHunred, std::nullopt, std::nullopt };
    f.theme->baseTypographies = { base };
    f.theme->canEditBaseSettings = false;
    SendLog log;
    log.watch(base->typographyChanged, "typography");
    // Styles bound earlier stay watched while later ones are bound, so a write that lands in the
    // wrong style during the switch would show up in the log too.
    for (const auto& style : base->styles()) {
        log.watch(style->styleChanged, "style");
        f.manager.bind(f.theme, style);
    }
    EXPECT_TRUE(log.sends.empty());
    EXPECT_EQ(describe(base->h2->color.value()), "sky/400 dark gone/900");
}
