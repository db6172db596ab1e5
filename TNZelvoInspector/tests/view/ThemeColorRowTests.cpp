/*
 * Exercises one theme colour row through its control model, its chooser and the recording page.
 * The fixture gives the theme three strips and makes the row; a test stores a value in the
 * context, then binds the row, which attaches a model and lets pending events run. Values flow
 * from the context through the model to the control, and user edits flow back to the page, whose
 * recorded calls the tests count. Strip ids come from the theme, so strips must be set before an
 * id is looked up. Changes to a context, the theme or dark mode are checked only after events are
 * processed.
 */
#include "support/RowFixture.h"
#include "support/ThemeValueProperties.h"

#include <TNZelvoInspector/ThemeColorContextModel.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>
#include <TNZelvoInspector/view/ThemeColorVC.h>

#include <TNTailwind/editors/InspectorColorModel.h>
#include <TNTailwindUI/InspectorColorView.h>
#include <TNTailwindUI/ThemeColorChooserVC.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::EditPhase;
using TNZelvoExtensions::TNThemeColorValue;

namespace {

/// A theme colour under "key", enabled while "mode" is not "plain".
std::shared_ptr<const TNElement::TNElementPropertyProtocol> colourProperty()
{
    // The colour is not responsive, so the context holds one plain theme colour under "key" with
    // no per-screen entries. A context in which "mode" was never set counts as enabled; the
    // rebinding test relies on that before it stores "plain".
    return property(R"({"identifier":"T","title":"Tint","responsive":false,)"
                    R"("enable":{"property":"mode","op":"!=","round":false,"value":{"S":"plain"}},)"
                    R"("kind":"themeColor","themeColor":{"propertyName":"key"}})");
}

// Holds the row and the helpers that feed and read it. The row exists from construction but has no
// model until bind() runs, and the first test uses it in that unbound state.
struct ColourRowFixture : RowFixtureBase {
    std::unique_ptr<ThemeColorVC> row;

    ColourRowFixture()
    {
        // The order matters to the last test, which picks strips by position: 0 is Nordic, 1 is
        // Sand and 2 is Moss.
        environment.theme->colorStrips = { strip("Nordic", "#2255aa"), strip("Sand", "#ddbb77"), strip("Moss", "#448833") };
        // The row is made through the registry by its kind name, as a parentless widget, so the
        // unique_ptr is its only owner.
        row.reset(dynamic_cast<ThemeColorVC*>(rows.kind("ThemeColorVC")->make(nullptr)));
    }

    // Finds a strip's id by name in the theme's present list, so tests can name strips without
    // knowing ids. The first match wins, and an unknown name gives an empty id.
    std::string id(const std::string& name) const
    {
        for (const auto& strip : environment.theme->colorStrips.value())
            if (strip->name.value() == name)
                return strip->id;
        return {};
    }

    // Writes straight into the context and not through the page, so storing a value adds nothing
    // to page->calls and the tests can count edits from zero.
    void store(const TNThemeColorValue& value) { context->setValue<std::optional<ContextValue>>("key", ContextValue::themeColor(value)); }

    // Attaches a new model to the same row each time, so a second call is a rebind. Without a
    // target it uses the fixture's own context. The page is shared by every binding, so edits from
    // either model would land in one list.
    std::shared_ptr<ThemeColorContextModel> bind(std::shared_ptr<Context> target = nullptr)
    {
        auto model = std::dynamic_pointer_cast<ThemeColorContextModel>(
            makeItemModel(environment.params(colourProperty(), target ? target : context, page, { std::make_shared<TestNode>() }), models));
        // An ASSERT cannot be used here because it returns without a value and this function
        // returns the model.
        EXPECT_TRUE(model);
        rows.configureItem(*row, model, rowEnvironment);
        row->resize(300, 28);
        row->show();
        // Lets deliveries queued by binding and showing finish, so that callers can check the
        // control straight away.
        QApplication::processEvents();
        return model;
    }

    TNTailwind::InspectorColorModel& control() { return *row->inspectorColorModel(); }
    // Lists the chooser's rows in display order after filtering, with the no-colour row included
    // as "none".
    std::vector<std::string> names()
    {
        std::vector<std::string> found;
        for (const auto& strip : row->chooser()->model().items())
            found.push_back(strip->name.value());
        return found;
    }

    // Reduces the recorded calls to their phases in order, so a whole drag can be compared with
    // one expected list.
    std::vector<EditPhase> phases() const
    {
        std::vector<EditPhase> found;
        for (const auto& call : page->calls)
            found.push_back(call.phase);
        return found;
    }
};

// Sends a key press and tells whether it was consumed. sendEvent delivers at once, so the handlers
// have already run when the accepted flag is read.
bool key(QWidget& target, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    return press.isAccepted();
}

}

// Drives the chooser without binding the row, so its theme, filter and callback are set here by
// hand and no value is edited.
TEST(ThemeColorRow, TheChooserListsFiltersAndChooses)
{
    ColourRowFixture fixture;
    auto& chooser = *fixture.row->chooser();
    chooser.reloadItems();
    EXPECT_EQ(fixture.names(), std::vector<std::string> { "none" }) << "no theme: only the no-colour row";

    auto theme = fixture.environment.theme;
    theme->colorStrips = { strip("Nordic"), strip("brand"), strip("Snow"), strip("Innocent") };
    // The base strips are emptied so that the list is exactly the none row and the four strips
    // above.
    theme->baseColorStrips = {};
    chooser.setTheme(theme);
    // The match is on any part of the name: "NO" is found in none, Nordic, Snow and Innocent,
    // while "brand" has no such pair and drops out.
    chooser.setFilter("NO");
    EXPECT_EQ(fixture.names(), (std::vector<std::string> { "none", "Nordic", "Snow", "Innocent" })) << "any case, the none row too";
    // A single blank is not trimmed away. No name contains one, so even the none row is filtered
    // out.
    chooser.setFilter(" ");
    EXPECT_TRUE(chooser.model().items().empty()) << "blanks are a filter";
    EXPECT_TRUE(chooser.showsNoColors());

    std::vector<std::string> chosen;
    chooser.setChooseColor([&](const std::shared_ptr<TNTailwind::ColorStrip>& strip) { chosen.push_back(strip->id); });
    chooser.show();
    EXPECT_TRUE(key(*chooser.searchField(), Qt::Key_Return)) << "Return without a row is consumed";
    EXPECT_TRUE(chosen.empty()) << "and chooses nothing";
    // Removing the filter brings back five rows, the none row and four strips, at indexes 0 to 4.
    chooser.setFilter(std::nullopt);
    EXPECT_FALSE(chooser.showsNoColors());
    EXPECT_EQ(chooser.listView()->sizeHintForRow(0), TNTailwind::ThemeColorChooserModel::itemHeight);

    EXPECT_TRUE(key(*chooser.searchField(), Qt::Key_Up)) << "consumed at the top";
    EXPECT_EQ(chooser.model().selectedIndex(), std::optional<std::size_t>(0));
    // Eight presses are more than the five rows need: from index 0 the fourth press reaches 4 and
    // the rest must stay there. Wrapping round would end on index 3 instead.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(key(*chooser.searchField(), Qt::Key_Down)) << "consumed at the bottom";
    EXPECT_EQ(chooser.model().selectedIndex(), std::optional<std::size_t>(chooser.model().items().size() - 1));

    // The pointer over a row selects it without choosing.
    emit chooser.listView()->entered(chooser.listView()->model()->index(0, 0));
    EXPECT_EQ(chooser.model().selectedIndex(), std::optional<std::size_t>(0));
    EXPECT_TRUE(chosen.empty());
    // Row 0 is selected by the hover above, so the same key that chose nothing in the empty list
    // now runs the callback once.
    key(*chooser.searchField(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], TNTailwind::ColorStrip::noneId()) << "the none row hands the none strip";
}

// Checks the direction from context to control: the side shown follows dark mode, and none of
// these updates may come back as an edit.
TEST(ThemeColorRow, BindingShowsTheStoredSideAndWritesNothing)
{
    ColourRowFixture fixture;
    // The four parts are the light strip and shade, then the dark strip and shade. Light is Sand
    // at 300 and dark is Moss at 700, so a mix-up of either part shows.
    fixture.store({ fixture.id("Sand"), Brightness::threeHunred, fixture.id("Moss"), Brightness::sevenHunred });
    fixture.bind();
    EXPECT_EQ(fixture.control().colorStrip.value()->name.value(), "Sand");
    EXPECT_EQ(fixture.control().brightness.value(), Brightness::threeHunred);
    fixture.environment.darkMode.send(true);
    QApplication::processEvents();
    EXPECT_EQ(fixture.control().colorStrip.value()->name.value(), "Moss") << "the dark side while the page is dark";
    EXPECT_EQ(fixture.control().brightness.value(), Brightness::sevenHunred);
    fixture.environment.darkMode.send(false);
    QApplication::processEvents();
    EXPECT_EQ(fixture.control().colorStrip.value()->name.value(), "Sand");
    EXPECT_TRUE(fixture.page->calls.empty()) << "showing a value never writes one";

    // Strip and shade are taken over separately: the unknown id leaves Sand on the control, while
    // the shade still moves from 300 to 500.
    fixture.store({ "unknown", Brightness::fiveHunred });
    QApplication::processEvents();
    EXPECT_EQ(fixture.control().colorStrip.value()->name.value(), "Sand") << "an id the theme lacks keeps the strip shown";
    EXPECT_EQ(fixture.control().brightness.value(), Brightness::fiveHunred);
}

// Checks which edits a brightness gesture sends, and that context and control agree on the final
// shade.
TEST(ThemeColorRow, ADragIsChangingEditsClosedByOneCommittedEdit)
{
    struct Case {
        const char* description;
        std::vector<Brightness> steps;
        Brightness end;
        std::vector<EditPhase> expected;
    };
    // Every case starts at 500. Dragging to 600 and back still needs the closing commit, because
    // changing edits have already gone out; clicking the shade already stored sends nothing.
    const Case cases[] = {
        { "a drag to 700", { Brightness::sixHunred, Brightness::sevenHunred }, Brightness::sevenHunred,
            { EditPhase::changing, EditPhase::changing, EditPhase::committed } },
        { "a drag back to where it began", { Brightness::sixHunred, Brightness::fiveHunred }, Brightness::fiveHunred,
            { EditPhase::changing, EditPhase::changing, EditPhase::committed } },
        { "a click on the stored shade", {}, Brightness::fiveHunred, {} },
    };
    for (const auto& c : cases) {
        ColourRowFixture fixture;
        fixture.store({ fixture.id("Sand"), Brightness::fiveHunred });
        fixture.bind();
        for (auto step : c.steps)
            fixture.control().dragBrightness(step);
        // A case without steps is a plain click and takes pickBrightness; the others must finish
        // with endDrag, which sends the commit.
        if (c.steps.empty())
            fixture.control().pickBrightness(c.end);
        else
            fixture.control().endDrag(c.end);
        EXPECT_EQ(fixture.phases(), c.expected) << c.description;
        ASSERT_TRUE(fixture.context->value<std::optional<ContextValue>>("key").has_value());
        EXPECT_EQ(fixture.context->value<std::optional<ContextValue>>("key"), ContextValue::themeColor({ fixture.id("Sand"), c.end }))
            << c.description;
        EXPECT_EQ(fixture.control().brightness.value(), c.end) << c.description;
    }
}

// Follows the chooser through opening, choosing, closing by the chevron, and opening for a strip
// that the theme does not have.
TEST(ThemeColorRow, TheChooserOpensClearedOnTheCurrentStripAndChoosesOne)
{
    ColourRowFixture fixture;
    fixture.store({ fixture.id("Sand"), Brightness::fourHunred });
    fixture.bind();
    auto& chooser = *fixture.row->chooser();
    // Leaves a filter that matches no strip, so the opening below has something to clear and must
    // rebuild the list to find Sand.
    chooser.setFilter("zzz");
    fixture.control().toggleColorPicker();
    QApplication::processEvents();
    ASSERT_TRUE(fixture.row->popover()->isVisible());
    EXPECT_TRUE(fixture.control().popoverVisible.value());
    EXPECT_TRUE(chooser.searchField()->text().isEmpty()) << "opening clears the filter";
    ASSERT_TRUE(chooser.model().selectedIndex());
    EXPECT_EQ(chooser.model().items()[*chooser.model().selectedIndex()]->name.value(), "Sand") << "the current strip's row";
    const QRect anchor = fixture.row->popoverAnchor();
    EXPECT_EQ(anchor.width(), 22);
    // QRect::right() is one less than the true right edge, so 1 is added on both sides to compare
    // real edges.
    EXPECT_EQ(anchor.right() + 1, fixture.row->content()->geometry().right() + 1 - ThemeColorVC::colorTrailingMargin);

    // Only Moss contains "mo". pick() follows with no selection made by the test, so filtering
    // itself must have moved the selection to that row.
    chooser.setFilter("mo");
    chooser.model().pick();
    QApplication::processEvents();
    EXPECT_FALSE(fixture.row->popover()->isVisible()) << "choosing closes the chooser";
    EXPECT_FALSE(fixture.control().popoverVisible.value());
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    // Choosing a strip replaces the strip alone: the shade stays at the stored 400.
    EXPECT_EQ(fixture.page->calls[0].value, ContextValue::themeColor({ fixture.id("Moss"), Brightness::fourHunred }));
    EXPECT_EQ(fixture.control().colorStrip.value()->name.value(), "Moss");

    // Open again, then the chevron: it closes the chooser and does not open it again.
    fixture.control().toggleColorPicker();
    QApplication::processEvents();
    ASSERT_TRUE(fixture.row->popover()->isVisible());
    auto* strip = fixture.row->colorView()->strip();
    // The click delivers a press and a release to the strip. After both, the chooser must be
    // closed, not closed and toggled open again.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->chevronRect().center().toPoint());
    QApplication::processEvents();
    EXPECT_FALSE(fixture.row->popover()->isVisible());
    EXPECT_FALSE(fixture.control().popoverVisible.value());

    // A stored strip the theme lacks: the control keeps its strip, the chooser no row of its own.
    fixture.store({ "gone", Brightness::fourHunred });
    // "sa" would hide the none row, so finding that row selected below also shows that opening
    // cleared the filter.
    chooser.setFilter("sa");
    fixture.control().toggleColorPicker();
    QApplication::processEvents();
    EXPECT_TRUE(chooser.searchField()->text().isEmpty());
    ASSERT_TRUE(chooser.model().selectedIndex());
    EXPECT_EQ(chooser.model().items()[*chooser.model().selectedIndex()]->id, TNTailwind::ColorStrip::noneId()) << "the reload's first row";
    EXPECT_EQ(fixture.control().colorStrip.value()->name.value(), "Moss");
    fixture.control().toggleColorPicker();
}

// Binds one row to two contexts in turn and checks that only the second still drives the control.
TEST(ThemeColorRow, AReboundRowHearsOnlyItsNewModel)
{
    ColourRowFixture fixture;
    fixture.store({ fixture.id("Sand"), Brightness::fourHunred });
    // Keeping this pointer holds the first model alive after the rebind, so its silence must come
    // from the row letting go of it and not from its destruction.
    auto first = fixture.bind();
    auto other = Context::make();
    other->setValue<std::optional<ContextValue>>("key", ContextValue::themeColor({ fixture.id("Moss"), Brightness::twoHunred }));
    auto second = fixture.bind(other);
    EXPECT_EQ(fixture.control().colorStrip.value()->name.value(), "Moss");

    fixture.store({ fixture.id("Nordic"), Brightness::nineHunred });
    fixture.context->setValue<std::string>("mode", "plain");
    QApplication::processEvents();
    // Proves the earlier model did react to its context; without this, the unchanged control below
    // would show nothing.
    ASSERT_FALSE(first->enabled());
    EXPECT_EQ(fixture.control().colorStrip.value()->name.value(), "Moss") << "the earlier model's value is not heard";
    EXPECT_EQ(fixture.control().brightness.value(), Brightness::twoHunred);
    EXPECT_TRUE(fixture.control().enabled.value()) << "nor its enabled state";

    other->setValue<std::string>("mode", "plain");
    QApplication::processEvents();
    ASSERT_FALSE(second->enabled());
    EXPECT_FALSE(fixture.control().enabled.value());

    // A theme change re-reads the new model's strip: a renamed strip object keeps its id.
    auto strips = fixture.environment.theme->colorStrips.value();
    // The new list is Moss, then Nordic: Sand is gone and Moss has moved from the last place to
    // the first, so the strip cannot be found again by position.
    fixture.environment.theme->colorStrips = { strips[2], strips[0] };
    fixture.environment.theme->colorStripsChanged.send(fixture.environment.theme);
    QApplication::processEvents();
    // Compares the pointers, so the control must hold the very strip object in the theme's list
    // and not an equal one.
    EXPECT_EQ(fixture.control().colorStrip.value(), strips[2]);
    EXPECT_TRUE(fixture.page->calls.empty());
}
