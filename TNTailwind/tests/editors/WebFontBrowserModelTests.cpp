/*
 * Exercises a font browser model against an in-memory catalogue. Tests hand the client a function
 * that returns fonts or throws; load and the setters start work whose answers arrive through the
 * main loop, so a test must pump that loop before it reads results. An answer can attach the
 * matching font to the family and fill the list, which category and search text narrow. The last
 * tests cover answers that come late, after a newer search or after the model is gone.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/editors/WebFontBrowserModel.h>
#include <TNTailwind/theme/FontFamily.h>

#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;

namespace {

// Roboto lists its files out of style order and with the key menu, which names no style, and Open
// Sans repeats an earlier category. Tests below depend on both, and on the order of the five
// families.
const char* const catalogueJSON = R"({"kind":"webfonts#webfontList","items":[
    {"family":"Roboto","version":"v30","category":"sans-serif",
     "files":{"italic":"https://f/ri.ttf","700":"https://f/r7.ttf","regular":"https://f/r.ttf","700italic":"https://f/r7i.ttf","menu":"https://f/m.ttf"}},
    {"family":"Roboto Slab","version":"v1","category":"serif","files":{"regular":"https://f/rs.ttf"}},
    {"family":"Lobster","version":"v1","category":"display","files":{"regular":"https://f/l.ttf"}},
    {"family":"Open Sans","version":"v1","category":"sans-serif","files":{"regular":"https://f/o.ttf"}},
    {"family":"STRASSE Grotesk","version":"v1","category":"display","files":{"regular":"https://f/s.ttf"}}]})";

// Each call decodes anew and yields new font objects, so lists from separate calls are compared by
// family name, not by pointer.
GoogleFontList catalogue() { return Platform::JSONDecoder().decode<GoogleResponse>(catalogueJSON).items; }

std::vector<std::string> families(const GoogleFontList& fonts)
{
    std::vector<std::string> result;
    for (const auto& font : fonts)
        result.push_back(font->family);
    return result;
}

std::shared_ptr<FontFamily> googleFamilyNamed(std::string names)
{
    // The typed null pointer selects the constructor for a web font family instead of the one
    // taking a text; the family starts with names but no font attached.
    auto family = std::make_shared<FontFamily>("body", std::shared_ptr<const GoogleFont>());
    family->setFontNames(std::move(names));
    return family;
}

// Pumps the main loop until the model has no load or filter answer outstanding that changes it.
void settle(ThemeEnvironment& environment, WebFontBrowserModel& model, std::function<bool()> done)
{
    (void)model;
    // The predicate alone ends the wait early. After five seconds the loop gives up without
    // failing the test, so callers check the state afterwards.
    environment.loop().runUntil(std::move(done), std::chrono::seconds(5));
}

}

TEST(WebFontBrowserModel, FailureThenRefresh)
{
    ThemeEnvironment environment;
    std::atomic<bool> reachable { false };
    auto fonts = std::make_shared<GoogleFonts>([&]() -> GoogleFontList {
        if (!reachable)
            throw GoogleFontsError("unreachable");
        return catalogue();
    });
    auto family = googleFamilyNamed("Roboto");
    auto model = WebFontBrowserModel::make(fonts, family);
    model->load();
    EXPECT_TRUE(model->isLoading());
    settle(environment, *model, [&] { return !model->isLoading(); });
    ASSERT_TRUE(model->loadError());
    EXPECT_TRUE(model->filteredItems().empty());
    EXPECT_FALSE(family->googleFont.value()); // a failure leaves the family alone
    EXPECT_EQ(family->fontNames(), "Roboto");

    reachable = true;
    model->load(); // "Refresh"
    // Starting a load clears the former error at once, before the new answer is in.
    EXPECT_FALSE(model->loadError());
    settle(environment, *model, [&] { return !model->isLoading(); });
    EXPECT_FALSE(model->loadError());
    EXPECT_EQ(families(model->filteredItems()), (std::vector<std::string> { "Roboto", "Roboto Slab", "Lobster", "Open Sans", "STRASSE Grotesk" }));
    // A category is listed once, at its first appearance: Open Sans adds nothing because Roboto
    // already brought sans-serif.
    EXPECT_EQ(model->categories(), (std::vector<std::string> { "sans-serif", "serif", "display" }));
    EXPECT_EQ(model->selectedCategory(), "All fonts");
}

TEST(WebFontBrowserModel, AttachesTheWebFontOfExactlyTheFamilysNames)
{
    struct Row {
        const char* names;
        const char* attached;
    };
    const Row rows[] = {
        { "Roboto", "Roboto" },
        { "Open Sans", "Open Sans" },
        { "roboto", nullptr },
        { "Roboto ", nullptr },
        { "", nullptr },
    };
    for (const auto& row : rows) {
        ThemeEnvironment environment;
        auto fonts = std::make_shared<GoogleFonts>([] { return catalogue(); });
        auto family = googleFamilyNamed(row.names);
        auto model = WebFontBrowserModel::make(fonts, family);
        model->load();
        settle(environment, *model, [&] { return !model->isLoading(); });
        auto font = family->googleFont.value();
        if (row.attached) {
            ASSERT_TRUE(font) << row.names;
            EXPECT_EQ(font->family, row.attached);
            EXPECT_EQ(model->selectedFont(), font);
        } else {
            EXPECT_FALSE(font) << row.names;
            EXPECT_EQ(family->fontNames(), row.names);
        }
    }

    // Choosing a row sets the family's web font and its font names at once.
    ThemeEnvironment environment;
    auto family = googleFamilyNamed("roboto");
    auto model = WebFontBrowserModel::make(std::make_shared<GoogleFonts>([] { return catalogue(); }), family);
    model->load();
    settle(environment, *model, [&] { return !model->isLoading(); });
    // Index 2 of the unfiltered list is Lobster. The name roboto differs from the catalogue in
    // case, so nothing is attached before this choice.
    model->choose(model->filteredItems()[2]);
    EXPECT_EQ(family->fontNames(), "Lobster");
    EXPECT_EQ(model->selectedFont()->family, "Lobster");
}

TEST(WebFontBrowserModel, TitlesStylesAndFilters)
{
    struct Title {
        const char* category;
        const char* title;
    };
    // The first letter of each word goes up and the rest down. Words are split at spaces, not
    // hyphens, so sans-serif becomes Sans-serif, and doubled spaces are kept.
    for (const auto& row : { Title { "sans-serif", "Sans-serif" }, Title { "display", "Display" }, Title { "HANDWRITING", "Handwriting" },
             Title { "two  words", "Two  Words" }, Title { "", "" } })
        EXPECT_EQ(WebFontBrowserModel::categoryTitle(row.category), row.title);

    auto fonts = catalogue();
    // Unknown style keys are neither counted nor previewed; the files in the client's order.
    EXPECT_EQ(WebFontBrowserModel::styleCountText(*fonts[0]), "4 styles");
    std::vector<std::string> previews;
    // The JSON order is italic, 700, regular, 700italic, menu; the decoded list drops menu and
    // runs by weight, upright before italic.
    for (const auto& file : fonts[0]->files)
        previews.emplace_back(friendlyName(file->style));
    EXPECT_EQ(previews, (std::vector<std::string> { "Normal", "Italic", "Bold", "Bold Italic" }));

    struct Filter {
        const char* category;
        const char* search;
        std::vector<std::string> expected;
    };
    // Both conditions must hold. The category is compared whole, so serif with rob leaves out
    // Roboto, whose category is sans-serif. The search text may match anywhere in the family name,
    // ignoring case, and may span a space, as N S does in Open Sans.
    const Filter filters[] = {
        { "All fonts", "", { "Roboto", "Roboto Slab", "Lobster", "Open Sans", "STRASSE Grotesk" } },
        { "All fonts", "ROBO", { "Roboto", "Roboto Slab" } },
        { "All fonts", "N S", { "Open Sans" } },
        { "serif", "rob", { "Roboto Slab" } },
        { "display", "", { "Lobster", "STRASSE Grotesk" } },
        { "display", "serif", {} }, // the family name only
        // Full case folding: the sharp s matches "ss".
        { "All fonts", "straße", { "STRASSE Grotesk" } },
    };
    for (const auto& row : filters)
        EXPECT_EQ(families(WebFontBrowserModel::filter(fonts, row.category, row.search)), row.expected) << row.category << " / " << row.search;
}

TEST(WebFontBrowserModel, SearchAndCategoryThroughTheModel)
{
    ThemeEnvironment environment;
    auto model = WebFontBrowserModel::make(std::make_shared<GoogleFonts>([] { return catalogue(); }), googleFamilyNamed("x"));
    model->load();
    settle(environment, *model, [&] { return !model->isLoading(); });
    auto shows = [&](std::vector<std::string> expected) {
        settle(environment, *model, [&] { return families(model->filteredItems()) == expected; });
        return families(model->filteredItems()) == expected;
    };
    model->setSearchText("roBO");
    EXPECT_TRUE(shows({ "Roboto", "Roboto Slab" }));
    model->setSelectedCategory("serif");
    EXPECT_TRUE(shows({ "Roboto Slab" }));
    // The search text roBO is still in force, so the full list does not come back until the text
    // is emptied too.
    model->setSelectedCategory("All fonts");
    EXPECT_TRUE(shows({ "Roboto", "Roboto Slab" }));
    model->setSearchText("");
    EXPECT_TRUE(shows({ "Roboto", "Roboto Slab", "Lobster", "Open Sans", "STRASSE Grotesk" }));
    model->setSelectedCategory("display");
    EXPECT_TRUE(shows({ "Lobster", "STRASSE Grotesk" }));
    model->setSearchText("");
    EXPECT_TRUE(shows({ "Lobster", "STRASSE Grotesk" })); // an emptied search shows the category again
}

TEST(WebFontBrowserModel, AStaleSearchAnswerLeavesTheListOfTheCurrentText)
{
    ThemeEnvironment environment;
    // The catalogue answer is held until both searches have started, so they finish in either order.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    auto fonts = std::make_shared<GoogleFonts>([&] {
        std::unique_lock lock(mutex);
        // The predicate covers a release that comes before the wait starts as well as spurious
        // wake-ups.
        released.wait(lock, [&] { return release; });
        return catalogue();
    });
    auto model = WebFontBrowserModel::make(fonts, googleFamilyNamed("x"));
    // No load is called here: a search fetches the catalogue by itself. The text o occurs in all
    // five families and ob in three, so a stale answer shown last would be visible as a list of
    // five.
    model->setSearchText("o");
    model->setSearchText("ob");
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    environment.loop().runUntil([&] { return model->droppedFilterResults() == 1 && !model->filteredItems().empty(); }, std::chrono::seconds(5));
    // A predicate that stays false keeps the loop running for 50 ms, which gives a late answer the
    // chance to change the list.
    environment.loop().runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(model->droppedFilterResults(), 1);
    EXPECT_EQ(families(model->filteredItems()), (std::vector<std::string> { "Roboto", "Roboto Slab", "Lobster" }));
}

TEST(WebFontBrowserModel, AnswersAfterTheModelHasGoneAreDropped)
{
    ThemeEnvironment environment;
    // Counter and family live outside the block, because the fetch function can still run after
    // the model is destroyed.
    std::atomic<int> calls { 0 };
    auto family = googleFamilyNamed("Roboto");
    {
        auto model = WebFontBrowserModel::make(std::make_shared<GoogleFonts>([&] {
            ++calls;
            return catalogue();
        }), family);
        model->load();
        model->setSearchText("r");
    }
    // Waiting for the fetch to begin keeps the last check from passing merely because nothing ran.
    // The family is named Roboto, so a living model would have attached a font.
    environment.loop().runUntil([&] { return calls > 0; }, std::chrono::seconds(5));
    environment.loop().runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(family->googleFont.value());
}
