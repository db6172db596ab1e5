/*
 * Checks how a theme's item lists are shown and edited as two sections, custom rows at index 0 and
 * the theme's base rows at index 1. Adding, overriding, duplicating, removing and moving write to
 * the theme's lists, and the edits that change the selection report the new id through a callback.
 * Sections are read again after an edit, because a result taken earlier keeps its old rows. The
 * theme's canEditBaseSettings flag gates changes to base rows, while custom rows stay editable
 * throughout.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/ThemeItemSections.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;

namespace {

// Holds a loaded theme with two base rows per list, and the sections object for one page. Members
// are built in the order declared, so the environment exists before the theme and the theme before
// the sections. The callback keeps this pointer, so a page must stay where it was built: a copy's
// callback would still write to the first object.
struct SectionsPage {
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    std::string selected = "none";
    int selections = 0;
    ThemeItemSections sections;

    explicit SectionsPage(ThemeItemPage page)
        : sections(theme, page, [this](const std::string& id) {
            selected = id;
            ++selections;
        })
    {
        // The base lists are assigned after loading has finished, so the rows the tests count are
        // the ones set here. The first row of each list, "heading", "lg", "md" or "article", is
        // the one the menu table names.
        environment.waitUntilLoaded(theme);
        auto base = std::make_shared<FontStyle>("lg", 1.125);
        base->lineHeight = 1.75;
        theme->baseFontStyles = { base, std::make_shared<FontStyle>("xl", 1.25) };
        // "md" has two layers, separated by the comma between the shadows, which gives the copy
        // test more than one layer to compare.
        theme->baseShadows = { Shadow::fromCSS("md", "0 4px 6px -1px rgb(0 0 0 / 0.1), 0 2px 4px -2px rgb(0 0 0 / 0.1)"),
            Shadow::fromCSS("lg", "0 10px 15px -3px rgb(0 0 0 / 0.1)") };
        auto font = std::make_shared<GoogleFont>();
        font->family = "Inter";
        auto heading = std::make_shared<FontFamily>("heading", std::shared_ptr<const GoogleFont>(font));
        theme->baseFontFamilies = { heading, std::make_shared<FontFamily>("body", "Georgia, serif") };
        theme->baseTypographies = { Typography::make("article"), Typography::make("prose") };
    }
    std::vector<std::string> menu(ThemeSection::Kind kind, std::size_t row)
    {
        std::vector<std::string> texts;
        auto all = sections.sections();
        // The custom section comes first, so kind maps to index 0 or 1. at() throws for a missing
        // row rather than reading past the end. Joining symbol and text lets one comparison cover
        // icon, wording and order of the entries.
        for (const auto& entry : all[kind == ThemeSection::Kind::custom ? 0 : 1].rows.at(row).menu)
            texts.push_back(entry.symbol + " " + entry.text);
        return texts;
    }
};

}

TEST(ThemeItemSections, AddsOnEveryPage)
{
    // The typography page is tested further down, since its toolbar title is empty and its add has
    // rules of its own.
    for (auto kind : { ThemeItemPage::fontFamilies, ThemeItemPage::fontStyles, ThemeItemPage::shadows }) {
        SectionsPage page(kind);
        auto before = page.sections.sections();
        page.sections.toolbarAdd();
        auto after = page.sections.sections();
        ASSERT_EQ(after[0].rows.size(), before[0].rows.size() + 1);
        EXPECT_EQ(page.selections, 0); // the toolbar keeps the selection
        EXPECT_EQ(after[0].rows.back().name, kind == ThemeItemPage::fontFamilies ? "sans" : "new");

        // This add, unlike the toolbar's, reports the new row as the selection; the row sits at
        // the end of the custom section.
        page.sections.add(ThemeSection::Kind::custom);
        EXPECT_EQ(page.selected, page.sections.sections()[0].rows.back().id);

        // The theme's "plus.app" exists only while base settings may be edited; it inserts at the top.
        EXPECT_FALSE(page.sections.sections()[1].showsAdd);
        // The call itself is refused as well as the button hidden, so the count stays at 2 until
        // the flag is set.
        page.sections.add(ThemeSection::Kind::theme);
        EXPECT_EQ(page.sections.sections()[1].rows.size(), 2u);
        page.theme->canEditBaseSettings = true;
        EXPECT_TRUE(page.sections.sections()[1].showsAdd);
        page.sections.add(ThemeSection::Kind::theme);
        auto base = page.sections.sections()[1];
        ASSERT_EQ(base.rows.size(), 3u);
        EXPECT_EQ(page.selected, base.rows.front().id);
    }
}

TEST(ThemeItemSections, MenusRemoveAndTheReadOnlyRule)
{
    struct Row {
        ThemeItemPage page;
        bool canEditBase;
        std::vector<std::string> themeMenu;
    };
    // Override is offered in every row of the table, locked or not, since it writes to the custom
    // list. Remove joins it, in first place, once base editing is on, except for font families.
    const Row rows[] = {
        { ThemeItemPage::fontFamilies, false, { "doc.on.doc.fill Override heading" } },
        { ThemeItemPage::fontFamilies, true, { "doc.on.doc.fill Override heading" } }, // theme families never removed
        { ThemeItemPage::fontStyles, false, { "doc.on.doc.fill Override lg" } },
        { ThemeItemPage::fontStyles, true, { "trash Remove lg", "doc.on.doc.fill Override lg" } },
        { ThemeItemPage::shadows, false, { "doc.on.doc.fill Override md" } },
        { ThemeItemPage::shadows, true, { "trash Remove md", "doc.on.doc.fill Override md" } },
        { ThemeItemPage::typographies, false, { "doc.on.doc.fill Override article" } },
        { ThemeItemPage::typographies, true, { "trash Remove article", "doc.on.doc.fill Override article" } },
    };
    for (const auto& row : rows) {
        SectionsPage page(row.page);
        page.theme->canEditBaseSettings = row.canEditBase;
        EXPECT_EQ(page.menu(ThemeSection::Kind::theme, 0), row.themeMenu);
        auto sections = page.sections.sections();
        EXPECT_EQ(sections[1].movable, row.canEditBase);
        EXPECT_TRUE(sections[0].movable);
        const std::string baseId = sections[1].rows[0].id;
        // Read-only follows the flag alone. An unlocked base family is therefore editable although
        // its menu has no Remove.
        EXPECT_EQ(ThemeItemSections::isReadOnly(*page.theme, row.page, baseId), !row.canEditBase);

        // Custom rows: removed whatever the gate; removing clears the selection whichever item was selected.
        page.sections.add(ThemeSection::Kind::custom);
        const std::string customId = page.selected;
        EXPECT_FALSE(ThemeItemSections::isReadOnly(*page.theme, row.page, customId)); // never read-only
        // Gives a second custom row without touching the selection, so the last row and the
        // selected row differ. This adds a row on the typography page too, where the toolbar title
        // is empty; the final count of 1 relies on it.
        page.sections.toolbarAdd();
        page.selected = customId;
        // The rows are copied out first, so the action that runs below stays alive while it
        // changes the list it came from.
        auto custom = page.sections.sections()[0].rows;
        // Typographies also duplicate: "Remove", then "Duplicate".
        ASSERT_EQ(custom.back().menu.size(), row.page == ThemeItemPage::typographies ? 2u : 1u);
        EXPECT_EQ(custom.back().menu[0].symbol, "trash");
        custom.back().menu[0].action();
        EXPECT_EQ(page.selected, "");
        EXPECT_EQ(page.sections.sections()[0].rows.size(), 1u);
    }
}

TEST(ThemeItemSections, OverrideMakesAnIndependentCopyUnderTheBaseName)
{
    SectionsPage shadows(ThemeItemPage::shadows);
    auto base = shadows.theme->baseShadows.value()[0];
    // A copy of the vector of layer pointers, kept to show at the end that the base still holds
    // the same layers.
    const auto baseLayers = base->shadows;
    // Nothing checks for an existing custom item of that name: a second override appends another
    // "md" with its own id, and the selection moves to the newest.
    shadows.sections.override(base->id);
    shadows.sections.override(base->id); // a second copy
    auto custom = shadows.theme->shadows.value();
    ASSERT_EQ(custom.size(), 2u);
    EXPECT_EQ(custom[0]->name.value(), "md");
    EXPECT_NE(custom[0]->id, base->id);
    EXPECT_NE(custom[0]->id, custom[1]->id);
    EXPECT_EQ(shadows.selected, custom[1]->id);
    ASSERT_EQ(custom[0]->shadows.size(), baseLayers.size());
    // Compares pointers, not contents. A shared layer would let an edit of the custom shadow
    // change the base one, which the write of 33 below then checks by value.
    for (std::size_t i = 0; i < baseLayers.size(); ++i)
        EXPECT_NE(custom[0]->shadows[i], baseLayers[i]) << "the copy shares no layer object";
    custom[0]->shadows[0]->x = 33;
    EXPECT_EQ(baseLayers[0]->x.value(), 0);
    EXPECT_EQ(base->shadows, baseLayers);

    SectionsPage styles(ThemeItemPage::fontStyles);
    styles.sections.override(styles.theme->baseFontStyles.value()[0]->id);
    auto style = styles.theme->fontStyles.value().at(0);
    EXPECT_EQ(style->name.value(), "lg");
    EXPECT_EQ(style->fontSize.value(), 1.125);
    EXPECT_EQ(style->lineHeight.value(), 1.75);

    SectionsPage families(ThemeItemPage::fontFamilies);
    families.sections.override(families.theme->baseFontFamilies.value()[0]->id);
    auto family = families.theme->fontFamilies.value().at(0);
    EXPECT_EQ(family->name.value(), "heading");
    // The kind and the font must travel together: the copy stays a Google family, and its font
    // names still come from the font's "Inter".
    EXPECT_EQ(family->kind.value(), FontFamily::FontKind::google);
    // Stops the test before the next line would dereference an empty pointer.
    ASSERT_TRUE(family->googleFont.value());
    EXPECT_EQ(family->googleFont.value()->family, "Inter");
    EXPECT_EQ(family->fontNames(), "Inter");
    EXPECT_EQ(families.selected, family->id);
}

TEST(ThemeItemSections, BaseMovesOnlyInADevelopersThemeWithBaseEditing)
{
    SectionsPage page(ThemeItemPage::shadows);
    auto names = [&] {
        std::vector<std::string> result;
        auto all = page.sections.sections();
        for (const auto& row : all[1].rows)
            result.push_back(row.name);
        return result;
    };
    // The target index is counted before the row is taken out, so 2 means after the last of two
    // rows, and moving row 0 there swaps them.
    page.sections.move(ThemeSection::Kind::theme, { 0 }, 2);
    EXPECT_EQ(names(), (std::vector<std::string> { "md", "lg" })); // locked
    page.theme->canEditBaseSettings = true;
    page.sections.move(ThemeSection::Kind::theme, { 0 }, 2);
    EXPECT_EQ(names(), (std::vector<std::string> { "md", "lg" })); // not a developer's theme
    // Moving base rows needs both flags, whereas adding one needed canEditBaseSettings alone.
    page.theme->isDevTheme = true;
    page.sections.move(ThemeSection::Kind::theme, { 0 }, 2);
    EXPECT_EQ(names(), (std::vector<std::string> { "lg", "md" }));

    page.theme->canEditBaseSettings = false;
    page.sections.toolbarAdd();
    page.sections.toolbarAdd();
    // The two new shadows have the same name, so the test follows the first by its pointer.
    auto first = page.theme->shadows.value()[0];
    page.sections.move(ThemeSection::Kind::custom, { 0 }, 2); // custom rows move while locked
    EXPECT_EQ(page.theme->shadows.value()[1], first);
}

TEST(ThemeItemSections, Typographies)
{
    SectionsPage page(ThemeItemPage::typographies);
    auto titles = page.sections.sections();
    EXPECT_EQ(titles[0].title, "Custom Typography");
    EXPECT_EQ(titles[1].title, "Theme Typography");
    EXPECT_EQ(page.sections.toolbarTitle(), ""); // no toolbar add on this page

    // Two adds: two typographies at the end, under the theme's name for new ones, the last one selected.
    page.sections.add(ThemeSection::Kind::custom);
    page.sections.add(ThemeSection::Kind::custom);
    auto custom = page.theme->typographies.value();
    ASSERT_EQ(custom.size(), 2u);
    // Asks the theme itself for the name given to new items, so the test does not fix the wording.
    // custom was copied before this call and still holds just the two items checked below.
    const std::string newName = page.theme->addTypography()->name.value();
    EXPECT_EQ(custom[0]->name.value(), newName);
    EXPECT_EQ(custom[1]->name.value(), newName);
    EXPECT_EQ(page.selected, custom[1]->id);

    // A base add goes to the front, and only while base settings may be edited.
    page.sections.add(ThemeSection::Kind::theme);
    EXPECT_EQ(page.theme->baseTypographies.value().size(), 2u);
    page.theme->canEditBaseSettings = true;
    page.sections.add(ThemeSection::Kind::theme);
    ASSERT_EQ(page.theme->baseTypographies.value().size(), 3u);
    EXPECT_EQ(page.selected, page.theme->baseTypographies.value()[0]->id);
    // Locked again, so the duplicate and override steps that follow show that neither needs base
    // editing.
    page.theme->canEditBaseSettings = false;

    // Duplicate: "<name> Copy", selected; a copy of the copy adds " Copy" again; nothing shared.
    custom[0]->name = "Article";
    page.sections.duplicate(custom[0]->id);
    auto copy = page.theme->typographies.value().back();
    EXPECT_EQ(copy->name.value(), "Article Copy");
    EXPECT_EQ(page.selected, copy->id);
    EXPECT_NE(copy->body, custom[0]->body);
    page.sections.duplicate(copy->id);
    EXPECT_EQ(page.theme->typographies.value().back()->name.value(), "Article Copy Copy");
    // Counted from the live list, because earlier steps, such as the direct addTypography() call,
    // may have lengthened it.
    const auto count = page.theme->typographies.value().size();
    page.sections.duplicate(page.theme->baseTypographies.value()[0]->id); // base rows have no duplicate
    EXPECT_EQ(page.theme->typographies.value().size(), count);

    // Override "article" while locked: a custom "article" with a new id, selected, editable; the base stays.
    auto article = page.theme->baseTypographies.value()[1];
    ASSERT_EQ(article->name.value(), "article");
    page.sections.override(article->id);
    auto overridden = page.theme->typographies.value().back();
    EXPECT_EQ(overridden->name.value(), "article");
    EXPECT_NE(overridden->id, article->id);
    EXPECT_EQ(page.selected, overridden->id);
    EXPECT_FALSE(ThemeItemSections::isReadOnly(*page.theme, ThemeItemPage::typographies, overridden->id));
    EXPECT_TRUE(ThemeItemSections::isReadOnly(*page.theme, ThemeItemPage::typographies, article->id));
    EXPECT_EQ(page.theme->baseTypographies.value()[1], article);

    // Remove of a row that is not the selected one still clears the selection.
    page.sections.remove(custom[0]->id);
    EXPECT_EQ(page.selected, "");
    // The override added one typography and this remove took one away, so the total is back at
    // count.
    EXPECT_EQ(page.theme->typographies.value().size(), count);

    // The first custom row dragged below the last.
    auto before = page.theme->typographies.value();
    // A target equal to the size is the slot after the last row, so the first row ends at the back
    // and the former second row leads.
    page.sections.move(ThemeSection::Kind::custom, { 0 }, before.size());
    auto after = page.theme->typographies.value();
    EXPECT_EQ(after.back(), before.front());
    EXPECT_EQ(after.front(), before[1]);
}
