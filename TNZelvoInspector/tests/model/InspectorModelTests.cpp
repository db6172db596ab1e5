/*
 * Tests the model that turns property groups into a flat list of rows, headers and properties
 * together, and keeps that list current. InspectorFixture wires an inspector to recording
 * callbacks, a page, contexts and a fake host; a test sets the groups, calls rebuildInspector and
 * then reads shown(), the callback records or the page's calls. A rebuild reloads the list once,
 * while expanding a header or changing the screen updates it through an animated apply. Expanded
 * flags live in the context under "group:" plus the title, the single group and highlight modes in
 * the settings.
 */
#include "support/ControlProperties.h"

#include <TNZelvoInspector/GroupContextModel.h>
#include <TNZelvoInspector/InspectorModel.h>

#include <Platform/UserDefaults.h>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;

namespace {

/// A group from its title and the JSON of its properties.
std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol> group(const std::string& title, const std::vector<std::string>& properties)
{
    // The title and the pieces are spliced in as raw text, so they must need no JSON escaping; a
    // quote in a title would break the decode.
    std::string list;
    for (const auto& property : properties)
        list += (list.empty() ? "" : ",") + property;
    auto decoded = Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::PropertyGroup>>(
        R"({"title":")" + title + R"(","icon":"square","properties":[)" + list + "]}");
    return std::make_shared<TNElement::PropertyGroup::Proxy>(decoded);
}

// Identifier and key are both the name. An empty visible leaves the field out, so the row has no
// rule of its own, where "layout == 'grid'" adds one.
std::string segmented(const std::string& name, const std::string& title, const std::string& visible = "")
{
    return R"({"identifier":")" + name + R"(","title":")" + title + R"(","propertyName":")" + name + R"(","responsive":true,)"
        + (visible.empty() ? "" : R"("visible":")" + visible + "\",") + R"("kind":"segmented","segmented":{"propertyName":")" + name
        + R"(","items":[]}})";
}

std::string divider() { return R"({"identifier":"D","title":"","responsive":false,"kind":"divider","divider":{}})"; }

// One property with three keys: prefix "k" gives "k1", "k2" and "k3" in a single row titled
// "Style". The "x" in the buttons object is not among the keys a reset sends.
std::string buttons(const std::string& prefix)
{
    return R"({"identifier":"B","title":"Style","responsive":false,"kind":"buttons","buttons":{"propertyName":"x","radio":false,"style":"button","buttons":[)"
        R"({"id":"1","propertyName":")" + prefix + R"(1","fontAwesomeIcon":0,"falseValue":{"B":false},"trueValue":{"B":true}},)"
        R"({"id":"2","propertyName":")" + prefix + R"(2","fontAwesomeIcon":0,"falseValue":{"B":false},"trueValue":{"B":true}},)"
        R"({"id":"3","propertyName":")" + prefix + R"(3","fontAwesomeIcon":0,"falseValue":{"B":false},"trueValue":{"B":true}}]}})";
}

std::string select(const std::string& name)
{
    return R"({"identifier":"S","title":"Size","propertyName":")" + name + R"(","responsive":false,"kind":"select","select":{"propertyName":")" + name
        + R"(","items":[]}})";
}

// Only the wiring is done here; there are no rows until a test assigns groups and rebuilds. The
// callbacks capture this, so the fixture must stay at one address while the inspector can call
// them.
struct InspectorFixture {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    std::shared_ptr<Context> defaults = Context::make();
    std::shared_ptr<Platform::UserDefaults> settings = std::make_shared<Platform::UserDefaults>();
    ModelRegistry registry;
    std::shared_ptr<InspectorModel> inspector = InspectorModel::make();
    std::vector<std::pair<RowModels, bool>> applies;
    int reloads = 0;
    int recycles = 0;

    InspectorFixture()
    {
        registerBuiltins(registry);
        TestKindModel::registerIn(registry, "SegmentedVC");
        TestKindModel::registerIn(registry, "SelectVC");
        inspector->registry = &registry;
        inspector->settings = settings;
        inspector->page = page;
        inspector->context = context;
        inspector->defaultContext = defaults;
        inspector->reload = [this](const RowModels&) { ++reloads; };
        inspector->apply = [this](const RowModels& rows, bool animated) { applies.emplace_back(rows, animated); };
        inspector->recycleSubItems = [this] { ++recycles; };
        answerHost();
    }

    // A rebuild needs both the theme and the publishers; other requests get an empty std::any.
    // Without these answers it ends in noThemeOrPublishers, as the default hook test shows.
    void answerHost()
    {
        inspector->hook = [this](const InspectorHookAppKit& request) -> std::any {
            if (std::holds_alternative<InspectorHook::ZelvoTheme>(request))
                return environment.theme;
            if (std::holds_alternative<InspectorHook::CurrentResponsiveScreenPublisher>(request))
                return environment.publishers;
            return {};
        };
    }

    /// Row identifiers and titles of the shown rows: "G:<title>" for headers, the first key otherwise.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> rows;
        // inspectorItems must be set, so this is for use after a rebuild that built rows. A row
        // with several keys shows just the first: the buttons with "k1", "k2" and "k3" appear as
        // "k1".
        for (const auto& model : *inspector->inspectorItems) {
            if (auto header = std::dynamic_pointer_cast<GroupContextModel>(model))
                rows.push_back("G:" + header->title());
            else if (auto names = propertyNames(*std::dynamic_pointer_cast<ItemContextModel>(model)->property); !names.empty())
                rows.push_back(names.front());
            else
                rows.push_back("(" + model->itemIdentifier() + ")");
        }
        return rows;
    }

    std::shared_ptr<GroupContextModel> header(std::size_t shownIndex) const
    {
        // The index counts all shown rows, not headers, so it shifts as groups open and close; a
        // property row at that index gives null.
        return std::dynamic_pointer_cast<GroupContextModel>((*inspector->inspectorItems)[shownIndex]);
    }
};

}

TEST(InspectorModel, TheDefaultHookGivesNoRows)
{
    InspectorFixture fixture;
    fixture.inspector->hook = defaultHook();
    fixture.inspector->groups = { { group("G1", { segmented("a", "A") }) } };
    EXPECT_EQ(fixture.inspector->rebuildInspector(), InspectorModel::RebuildOutcome::noThemeOrPublishers);
    EXPECT_FALSE(fixture.inspector->inspectorItems);
    EXPECT_EQ(fixture.recycles, 0) << "nothing is recycled while the rows stay";

    // The default hook is still set, yet the outcome is noContextOrPage: the page is checked
    // before the host's answers.
    fixture.inspector->page = nullptr;
    EXPECT_EQ(fixture.inspector->rebuildInspector(), InspectorModel::RebuildOutcome::noContextOrPage);
}

TEST(InspectorModel, RebuildOpensTheFirstGroupAndSetsPaddings)
{
    InspectorFixture fixture;
    fixture.inspector->groups = { { group("G1", { segmented("a", "A"), segmented("b", "B") }), group("G2", { segmented("c", "C") }) } };
    ASSERT_EQ(fixture.inspector->rebuildInspector(), InspectorModel::RebuildOutcome::built);
    EXPECT_EQ(fixture.shown(), (std::vector<std::string> { "G:G1", "a", "b", "G:G2" }));
    // Single group mode is on while its setting is missing, so only the first group opens and the
    // other gets false. An absent flag reads as expanded, which is why "group:G1" needs no entry.
    EXPECT_EQ(fixture.context->value<std::optional<ContextValue>>("group:G2"), ContextValue::bool_(false));
    EXPECT_FALSE(fixture.context->value<std::optional<ContextValue>>("group:G1")) << "the open group is not written";
    EXPECT_EQ(fixture.reloads, 1);
    EXPECT_EQ(fixture.recycles, 1);
    EXPECT_TRUE(fixture.applies.empty()) << "a rebuild reloads once";

    struct Padding {
        double top, bottom;
    };
    // In order: the open header, "a", "b" and the closed header. The first property below a header
    // has 10 above it as well as below; the next has 10 only below, so the gap between the two is
    // not doubled.
    const Padding expected[] = { { 0, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*fixture.inspector->inspectorItems)[i]->topPadding, expected[i].top) << i;
        EXPECT_EQ((*fixture.inspector->inspectorItems)[i]->bottomPadding, expected[i].bottom) << i;
    }
    EXPECT_EQ(fixture.header(0)->height(300), 30);
}

TEST(InspectorModel, NoGroupsAndEmptyGroups)
{
    InspectorFixture fixture;
    fixture.inspector->groups = { { group("Empty", { divider() }) } };
    fixture.inspector->rebuildInspector();
    EXPECT_EQ(fixture.shown(), (std::vector<std::string> { "G:Empty", "(DividerVC)" })) << "a divider controls no key";
    EXPECT_EQ(fixture.inspector->visibleWatchers.size(), 1u);

    fixture.inspector->groups = std::nullopt;
    fixture.inspector->rebuildInspector();
    EXPECT_TRUE(fixture.inspector->inspectorItems->empty());
    EXPECT_TRUE(fixture.inspector->visibleWatchers.empty()) << "the watchers are replaced";
}

TEST(InspectorModel, ANewContextWithoutRebuildLeavesTheRows)
{
    InspectorFixture fixture;
    fixture.inspector->groups = { { group("G1", { segmented("a", "A") }) } };
    fixture.inspector->rebuildInspector();
    auto old = fixture.context;
    // Assigning the context does not touch rows already made: index 1, the row below the header,
    // still holds the context it was built with.
    fixture.inspector->context = Context::make();
    auto row = std::dynamic_pointer_cast<ItemContextModel>((*fixture.inspector->inspectorItems)[1]);
    EXPECT_EQ(row->context, old);
}

TEST(InspectorModel, SingleGroupMode)
{
    InspectorFixture fixture;
    // With "G1" closed beforehand, the first group found open is "G2"; it stays open and "G3"
    // behind it is closed.
    fixture.context->setValue<bool>("group:G1", false);
    fixture.inspector->groups = { { group("G1", { segmented("a", "A") }), group("G2", { segmented("b", "B") }), group("G3", { segmented("c", "C") }) } };
    fixture.inspector->rebuildInspector();
    EXPECT_EQ(fixture.shown(), (std::vector<std::string> { "G:G1", "G:G2", "b", "G:G3" })) << "the first open group stays open";

    fixture.applies.clear();
    // Opening "G1" also closes "G2". Both changes must arrive as one apply, or the list would be
    // animated twice.
    fixture.header(0)->setExpanded(true);
    EXPECT_EQ(fixture.shown(), (std::vector<std::string> { "G:G1", "a", "G:G2", "G:G3" }));
    ASSERT_EQ(fixture.applies.size(), 1u) << "one animated apply";
    EXPECT_TRUE(fixture.applies[0].second);

    fixture.inspector->toggleSingleGroupMode();
    EXPECT_EQ(fixture.settings->object(singleGroupModeKey), nlohmann::ordered_json(false));
    EXPECT_EQ(fixture.shown(), (std::vector<std::string> { "G:G1", "a", "G:G2", "G:G3" })) << "off changes nothing";
    fixture.header(2)->setExpanded(true);
    EXPECT_EQ(fixture.shown(), (std::vector<std::string> { "G:G1", "a", "G:G2", "b", "G:G3" }));

    fixture.inspector->toggleSingleGroupMode();
    EXPECT_EQ(fixture.shown(), (std::vector<std::string> { "G:G1", "a", "G:G2", "G:G3" })) << "on: all closed, the first open";
}

TEST(InspectorModel, ScreenChangesRecomputePrefixes)
{
    InspectorFixture fixture;
    // "layout" is not set, so the rule is false and the row stays hidden through the screen
    // changes until the write further down.
    fixture.inspector->groups = { { group("G1", { segmented("a", "A", "layout == 'grid'") }) } };
    fixture.inspector->rebuildInspector();
    EXPECT_TRUE(fixture.inspector->currentScreenPrefixes.empty());
    fixture.environment.screenId.send("md");
    EXPECT_FALSE(fixture.inspector->currentScreenPrefixes.empty());
    EXPECT_EQ(fixture.header(0)->screenPrefixes, fixture.inspector->currentScreenPrefixes);
    ASSERT_EQ(fixture.applies.size(), 1u);
    EXPECT_TRUE(fixture.applies[0].second) << "animated";

    const auto prefixes = fixture.inspector->currentScreenPrefixes;
    fixture.environment.screenId.send("unknown");
    EXPECT_EQ(fixture.inspector->currentScreenPrefixes, prefixes);
    EXPECT_EQ(fixture.applies.size(), 1u) << "an unknown screen changes nothing";

    // No rebuild follows: the inspector watches the keys that visible rules read, so writing
    // "layout" alone brings in the row.
    fixture.context->setValue<std::string>("layout", "grid");
    EXPECT_EQ(fixture.shown(), (std::vector<std::string> { "G:G1", "a" })) << "a visibility input";
}

TEST(InspectorModel, MenuPerState)
{
    InspectorFixture fixture;
    fixture.defaults->setValue<std::string>("a", "left");
    fixture.context->setValue<std::string>("a", "left");
    fixture.inspector->groups = { { group("G1", { segmented("a", "A"), segmented("b", "B") }) } };
    fixture.inspector->rebuildInspector();
    // Flattens a menu for comparison: "-" is a separator and a trailing "*" marks a checked item.
    // No menu gives an empty list.
    auto titles = [&](std::size_t index) {
        std::vector<std::string> result;
        auto menu = fixture.inspector->contextMenu(index);
        if (!menu)
            return result;
        for (const auto& item : *menu)
            result.push_back(item.separator ? "-" : item.title + (item.checked ? "*" : ""));
        return result;
    };
    EXPECT_FALSE(fixture.inspector->contextMenu(1)) << "a property row has no menu";
    EXPECT_FALSE(fixture.inspector->contextMenu(99));
    // "a" equals its default and "b" is in neither context, so nothing is modified and no reset is
    // offered. Expand and collapse all are missing too, as single group mode is on.
    EXPECT_EQ(titles(0), (std::vector<std::string> { "Highlight Changes", "-", "Single Group Mode*" }));
    // A copy, so it stays usable after the menu it came from is gone and after the next menu puts
    // the reset item at index 0.
    auto submenu = (*fixture.inspector->contextMenu(0))[0].submenu;
    ASSERT_EQ(submenu.size(), 3u);
    EXPECT_TRUE(submenu[1].checked) << "Standard when unset";

    fixture.context->setValue<std::string>("a", "right");
    fixture.settings->set(singleGroupModeKey, false);
    EXPECT_EQ(titles(0),
        (std::vector<std::string> { "Reset Group to Defaults", "Highlight Changes", "-", "Expand all", "Collapse all", "-", "Single Group Mode" }));

    int colourChanges = 0;
    auto token = fixture.header(0)->titleColorChanged.sink([&] { ++colourChanges; });
    // The new mode is announced to the header within perform, so the count is 1 without draining
    // the environment.
    fixture.inspector->perform(submenu[2]);
    EXPECT_EQ(fixture.settings->object(modifiedHighlightModeKey), nlohmann::ordered_json(2));
    EXPECT_EQ(colourChanges, 1);
    EXPECT_EQ(fixture.header(0)->titleColor(), LabelColorRole::text) << "Subtle";
}

TEST(InspectorModel, ResetSendsEveryKeyWithTheGroupTitle)
{
    InspectorFixture fixture;
    fixture.defaults->setValue<bool>("k1", true);
    fixture.defaults->setValue<bool>("k3", false);
    fixture.defaults->setValue<std::string>("size", "L");
    fixture.context->setValue<std::string>("size", "S");
    fixture.inspector->groups = { { group("Look", { buttons("k"), select("size") }) } };
    fixture.inspector->rebuildInspector();
    auto menu = *fixture.inspector->contextMenu(0);
    ASSERT_EQ(menu[0].action, InspectorMenuItem::Action::resetGroupToDefaults);
    fixture.page->calls.clear();
    fixture.inspector->perform(menu[0]);
    std::vector<std::string> names;
    for (const auto& call : fixture.page->calls) {
        names.push_back(call.propertyName);
        EXPECT_EQ(call.title, "Look");
    }
    EXPECT_EQ(names, (std::vector<std::string> { "k1", "k2", "k3", "size" }));
    EXPECT_FALSE(fixture.page->calls[1].value) << "no default: sent absent";

    fixture.page->calls.clear();
    // The header holds its own page pointer, and the reset goes through that one: clearing it
    // silences the reset although the inspector still has its page.
    fixture.header(0)->page = nullptr;
    fixture.inspector->perform(menu[0]);
    EXPECT_TRUE(fixture.page->calls.empty()) << "nothing without a page";

    InspectorMenuItem orphan = menu[0];
    orphan.representedObject.reset();
    fixture.inspector->perform(orphan);
    EXPECT_TRUE(fixture.page->calls.empty());
}

TEST(InspectorModel, HelpTargets)
{
    InspectorFixture fixture;
    EXPECT_TRUE(fixture.inspector->helpTargetEntries().empty());
    EXPECT_FALSE(fixture.inspector->locateHelpTarget("a"));

    fixture.context->setValue<bool>("group:Second", false);
    // With single group mode off, opening "Second" later leaves "First" open, and the row numbers
    // below hold. With it on, the rows of "First" would go and "Size" would move up.
    fixture.inspector->settings->set(singleGroupModeKey, false);
    fixture.inspector->groups = { { group("First", { buttons("k"), segmented("a", "Size"), divider() }),
        group("Second", { segmented("Size", "Other"), segmented("d", "Deep") }) } };
    fixture.inspector->rebuildInspector();

    // Collapsed groups are listed too. The six entries are three button keys, "a", "Size" and "d";
    // the divider has no key and adds none.
    auto entries = fixture.inspector->helpTargetEntries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0], (InspectorHelpTargetEntry { "k1", "Style", "First", true, true }));
    EXPECT_EQ(entries[2].title, "Style") << "one entry per key, one title";
    EXPECT_EQ(entries[3].propertyName, "a");
    EXPECT_EQ(entries[5], (InspectorHelpTargetEntry { "d", "Deep", "Second", false, true }));

    // Shown: the First header, k, a, the divider, the Second header, Size, d.
    EXPECT_EQ(fixture.inspector->locateHelpTarget("Size"), 5u) << "a key wins over a title; its collapsed group opens";
    EXPECT_TRUE(fixture.header(4)->expanded());
    // No key is spelled "size", so titles are tried without regard to case and "Size", the title
    // of "a", matches.
    EXPECT_EQ(fixture.inspector->locateHelpTarget("size"), 2u) << "a title without case";
    EXPECT_EQ(fixture.inspector->locateHelpTarget("A"), std::nullopt) << "keys match with case";
    EXPECT_EQ(fixture.inspector->locateHelpTarget("deep"), 6u);
}
