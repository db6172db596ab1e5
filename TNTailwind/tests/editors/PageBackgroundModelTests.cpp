/*
 * Pins down how the page background editor turns a page's stored colour into a light and a dark
 * colour model, and how picks in those models travel back to the page. A theme and page are
 * prepared first, then the model is set up on them, and a log attached after that counts what the
 * page announces. The stored value and the shown value are checked separately, because an unknown
 * strip may be shown as none while its id stays stored.
 */
#include "support/ItemTestSupport.h"
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/PageBackgroundModel.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::ThemeEnvironment;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::TNThemeColorValue;

namespace {

// Flattens the stored value into one string, so a single comparison covers all four parts. A
// missing dark part prints as "~", which keeps it apart from a stored "none" strip; a light-only
// 700 on "gone" reads "gone/700 dark ~/~".
std::string describe(const std::optional<TNThemeColorValue>& v)
{
    if (!v)
        return "absent";
    return v->colorStripId + "/" + v->shade.title() + " dark " + v->darkColorStripId.value_or("~") + "/"
        + (v->darkShade ? v->darkShade->title() : std::string("~"));
}

// The environment is declared first, so it exists before the theme is made and is destroyed after
// it. The theme's strips are replaced by the single sky strip, which is why ids such as "brand"
// and "gone" match nothing in these tests.
struct Fixture {
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    std::shared_ptr<ColorStrip> sky = std::make_shared<ColorStrip>("Sky", "#88CCFF");
    Fixture() { theme->colorStrips = { sky }; }
};

}

TEST(PageBackgroundModel, OpeningTheEditorWritesAndAnnouncesNothing)
{
    Fixture f;
    // Stored before the log is attached, so anything logged later can come only from building the
    // editor.
    f.theme->basePage.value()->setBackgroundColor(TNThemeColorValue { "gone", Brightness::sevenHunred, std::nullopt, std::nullopt });
    SendLog log;
    log.watch(f.theme->page.value()->pageChanged, "page");
    log.watch(f.theme->basePage.value()->pageChanged, "basePage");
    PageEditorModel editor(f.theme);
    EXPECT_TRUE(log.sends.empty());
    EXPECT_FALSE(f.theme->page.value()->backgroundColor());
    EXPECT_EQ(describe(f.theme->basePage.value()->backgroundColor()), "gone/700 dark ~/~");
    // The unknown strip shows as no colour at 500.
    EXPECT_EQ(editor.themePageBackgroundModel.colorModel->colorStrip.value()->id, ColorStrip::noneId());
    EXPECT_EQ(editor.themePageBackgroundModel.colorModel->brightness.value(), Brightness::fiveHunred);
}

TEST(PageBackgroundModel, PicksWriteThePartThatChanged)
{
    // The dark brightness is checked after setup and before the pick; the expected text describes
    // the page after the pick.
    struct Row {
        const char* description;
        std::optional<TNThemeColorValue> stored;
        std::function<void(PageBackgroundModel&, Fixture&)> pick;
        std::string expected;
        Brightness darkShown;
    };
    // Without a stored value the first pick has to fill in all four parts, hence "none/300 dark
    // none/500". With one, the other parts survive: choosing sky on "brand/600 dark brand/200"
    // replaces the first "brand" alone.
    const std::vector<Row> rows {
        { "the first pick on a page without background", std::nullopt, [](auto& m, auto&) { m.colorModel->pickBrightness(Brightness::threeHunred); },
            "none/300 dark none/500", Brightness::fiveHunred },
        { "a strip pick writes only the strip id; the dark strip the theme lacks shows at 500 and stays stored",
            TNThemeColorValue { "brand", Brightness::sixHunred, "brand", Brightness::twoHunred },
            [](auto& m, auto& f) { m.colorModel->chooseColorStrip(f.sky); }, "{sky}/600 dark brand/200", Brightness::fiveHunred },
        { "a light-only page with a dark shade shows it", TNThemeColorValue { "brand", Brightness::sixHunred, std::nullopt, Brightness::sevenHunred },
            [](auto& m, auto& f) { m.colorModelDark->chooseColorStrip(f.sky); }, "brand/600 dark {sky}/700", Brightness::sevenHunred },
        { "an unknown light strip stays stored when the dark side changes",
            TNThemeColorValue { "gone", Brightness::sevenHunred, std::nullopt, std::nullopt },
            [](auto& m, auto&) { m.colorModelDark->pickBrightness(Brightness::eightHunred); }, "gone/700 dark ~/800", Brightness::fiveHunred },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Fixture f;
        auto page = f.theme->page.value();
        page->setBackgroundColor(row.stored);
        PageBackgroundModel model;
        model.setup(f.theme, page);
        EXPECT_EQ(model.colorModelDark->brightness.value(), row.darkShown);
        // A row that stores a dark strip id, even an unknown one, skips this check; its fallback
        // is covered by the brightness above.
        if (!row.stored || !row.stored->darkColorStripId)
            EXPECT_EQ(model.colorModelDark->colorStrip.value()->id, ColorStrip::noneId());
        SendLog log;
        log.watch(page->pageChanged, "page");
        row.pick(model, f);
        std::string expected = row.expected;
        // The page stores the strip's standardized name, so the placeholder, five characters long,
        // is filled in from the strip itself.
        if (auto at = expected.find("{sky}"); at != std::string::npos)
            expected.replace(at, 5, f.sky->standardizedColorName());
        EXPECT_EQ(describe(page->backgroundColor()), expected);
        // One pick is announced twice by the page, whichever side it was made on.
        EXPECT_EQ(log.count("page"), 2u);
    }
}

TEST(PageBackgroundModel, DetachedModelsShowNothingAndNeverWrite)
{
    Fixture f;
    auto page = std::make_shared<Page>();
    PageBackgroundModel model;
    // With no theme the model stays detached although it was given a page, so the picks below must
    // not reach that page.
    model.setup(nullptr, page);
    EXPECT_FALSE(model.isAttached());
    SendLog log;
    log.watch(page->pageChanged, "page");
    model.colorModel->pickBrightness(Brightness::sevenHunred);
    model.colorModelDark->chooseColorStrip(f.sky);
    EXPECT_TRUE(log.sends.empty());
    EXPECT_FALSE(page->backgroundColor());

    // Attached, then the theme goes: the box is no longer shown.
    {
        // The test's own reference to this theme ends with the block. The model can only become
        // detached afterwards if it does not keep the theme alive itself.
        auto theme = ZelvoTheme::make();
        ASSERT_TRUE(f.environment.waitUntilLoaded(theme)); // the web-font step lets go of the theme
        model.setup(theme, page);
        EXPECT_TRUE(model.isAttached());
    }
    // The web-font step's worker lets go of its own reference a moment after the theme reports it loaded.
    EXPECT_TRUE(f.environment.loop().runUntil([&] { return !model.isAttached(); }));
}

TEST(PageEditorModel, TheBasePageFollowsTheLockLive)
{
    Fixture f;
    // Locked before the editor is built, so the first checks cover the initial state and the later
    // switches cover live updates on the same editor. The custom page must stay editable
    // throughout.
    f.theme->canEditBaseSettings = false;
    PageEditorModel editor(f.theme);
    EXPECT_TRUE(editor.themePageBackgroundModel.readOnly());
    EXPECT_TRUE(editor.themePageBackgroundModel.colorModel->readOnly.value());
    EXPECT_TRUE(editor.themePageBackgroundModel.colorModelDark->readOnly.value());
    EXPECT_FALSE(editor.customPageBackgroundModel.colorModel->readOnly.value());
    f.theme->canEditBaseSettings = true;
    EXPECT_FALSE(editor.themePageBackgroundModel.colorModel->readOnly.value());
    f.theme->canEditBaseSettings = false;
    EXPECT_TRUE(editor.themePageBackgroundModel.colorModelDark->readOnly.value());
    EXPECT_FALSE(editor.customPageBackgroundModel.readOnly());
}
