/*
 * Decodes property groups from JSON, hands them to an InspectorCollectionVC and checks the widgets
 * that come out: heights, pooled children, header clicks and colours, help rectangles and
 * idleness. ViewFixture connects the registry, page, contexts and hook to the inspector before a
 * test sets its groups. The test then calls rebuildInspector() and show() and lets events run
 * before it reads any geometry. Headers are rows of the same list, so index 0 is the first header
 * and the properties of an open group follow it.
 */
#include "support/ControlProperties.h"

#include <TNZelvoInspector/GroupContextModel.h>
#include <TNZelvoInspector/view/GroupVC.h>
#include <TNZelvoInspector/view/InspectorCollectionVC.h>
#include <TNZelvoInspector/view/InspectorRowList.h>
#include <TNZelvoInspector/view/ListChildVCs.h>
#include <TNZelvoInspector/view/ListVCs.h>

#include <Platform/UserDefaults.h>
#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;

namespace {

// Joins the properties with commas and wraps the decoded group in its proxy. The text is pasted in
// without escaping, so the title must need none and each property must be a complete JSON object;
// an empty list gives an empty array.
std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol> group(const std::string& title, const std::vector<std::string>& properties)
{
    std::string list;
    for (const auto& property : properties)
        list += (list.empty() ? "" : ",") + property;
    auto decoded = Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::PropertyGroup>>(
        R"({"title":")" + title + R"(","icon":"square","properties":[)" + list + "]}");
    return std::make_shared<TNElement::PropertyGroup::Proxy>(decoded);
}

// The name serves as identifier, as property of the row and as property of its single input, so a
// test can find the row by the same name it uses in the contexts.
std::string inputs(const std::string& name, const std::string& title)
{
    return R"({"identifier":")" + name + R"(","title":")" + title + R"(","responsive":true,"kind":"inputs","inputs":{"propertyName":")" + name
        + R"(","inputs":[{"id":"1","propertyName":")" + name + R"("}]}})";
}

// Numbers the properties from 1: the prefix "k" with a count of 3 gives k1, k2 and k3. The
// identifier is "B" whatever the prefix, so two such rows differ in their buttons but not in their
// identifier.
std::string buttons(const std::string& prefix, int count)
{
    std::string list;
    for (int i = 1; i <= count; ++i) {
        list += (i > 1 ? "," : "") + std::string(R"({"id":")") + std::to_string(i) + R"(","propertyName":")" + prefix + std::to_string(i)
            + R"(","fontAwesomeIcon":61452,"falseValue":{"B":false},"trueValue":{"B":true}})";
    }
    return R"({"identifier":"B","title":"Style","responsive":false,"kind":"buttons","buttons":{"propertyName":"x","radio":false,"style":"button","buttons":[)"
        + list + "]}}";
}

// A base class is constructed before the members of the derived one. That puts the QApplication in
// place before the inspector member, since Qt allows no QWidget without it.
struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

struct ViewFixture : ApplicationFirst {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    std::shared_ptr<Context> defaults = Context::make();
    std::shared_ptr<Platform::UserDefaults> settings = std::make_shared<Platform::UserDefaults>();
    // Declared before the inspector, whose model keeps a bare pointer to it. Members are destroyed
    // in reverse order, so the inspector goes first and the pointer stays valid throughout its
    // life.
    ModelRegistry registry;
    InspectorCollectionVC inspector;
    // Setting this to false makes the hook return an empty value for each request, as a host
    // without theme or publishers would.
    bool answers = true;

    ViewFixture()
    {
        registerBuiltins(registry);
        // The page and the inspector get the same context, so both work on the same values.
        page->store = context;
        inspector.model().registry = &registry;
        inspector.model().settings = settings;
        inspector.page = page;
        inspector.context = context;
        inspector.defaultContext = defaults;
        inspector.hook = [this](const InspectorHookAppKit& request) -> std::any {
            if (!answers)
                return {};
            if (std::holds_alternative<InspectorHook::ZelvoTheme>(request))
                return environment.theme;
            if (std::holds_alternative<InspectorHook::CurrentResponsiveScreenPublisher>(request))
                return environment.publishers;
            return {};
        };
        inspector.resize(320, 400);
    }

    InspectorRowList& list() { return *inspector.inspectorScrollView(); }
    // Gives null both when the row has no widget and when the widget is of another kind, so a test
    // can check presence and type in one step.
    template <class Row>
    Row* row(std::size_t index)
    {
        return dynamic_cast<Row*>(list().rowWidget(index));
    }
};

}

TEST(InspectorCollectionVC, RebuildShowsHeadersAndRowsBeforeBeingShown)
{
    ViewFixture fixture;
    fixture.inspector.groups = { { group("G1", { inputs("a", "A"), inputs("b", "B") }), group("G2", { inputs("c", "C") }) } };
    fixture.inspector.rebuildInspector();
    // The headers of G1 and G2 plus the rows a and b. Row c is not listed, because with the
    // settings untouched the second group starts closed.
    ASSERT_EQ(fixture.list().items().size(), 4u);
    fixture.inspector.show();
    QApplication::processEvents();
    ASSERT_TRUE(fixture.row<GroupVC>(0));
    EXPECT_EQ(fixture.row<GroupVC>(0)->geometry().height(), 30);
    // The first row of a group has padding on both sides, 21 + 20 = 41. The next has it below
    // only, 21 + 10 = 31, so the gap between two rows is not doubled.
    EXPECT_EQ(fixture.row<InputsVC>(1)->geometry().height(), 21 + 20) << "10 above the first item, 10 below";
    EXPECT_EQ(fixture.row<InputsVC>(2)->geometry().height(), 21 + 10);
    EXPECT_EQ(fixture.row<InputsVC>(1)->objectName(), "help.inspector.a");
    EXPECT_EQ(fixture.row<GroupVC>(3)->titleLabel()->text(), "G2");
    EXPECT_FALSE(fixture.inspector.testAttribute(Qt::WA_StyledBackground) || fixture.inspector.autoFillBackground()) << "no background";
}

TEST(InspectorCollectionVC, ARebuildWithoutThemeKeepsEveryRowItsChildren)
{
    ViewFixture fixture;
    fixture.inspector.groups = { { group("G1", { buttons("k", 3) }) } };
    fixture.inspector.rebuildInspector();
    fixture.inspector.show();
    QApplication::processEvents();
    auto* row = fixture.row<ButtonsVC>(1);
    ASSERT_TRUE(row);
    const auto before = row->children();
    ASSERT_EQ(before.size(), 3u);

    // With the hook silent this rebuild finds no theme. The children of the earlier build must not
    // get lost or be handed out twice because of it.
    fixture.answers = false;
    fixture.inspector.rebuildInspector();
    fixture.answers = true;
    fixture.inspector.groups = { { group("G1", { buttons("k", 3) }), group("G2", { buttons("m", 3) }) } };
    // Outside single group mode both groups are open, which puts the buttons of G2 at index 3,
    // after two headers and the first buttons row.
    fixture.settings->set(singleGroupModeKey, false);
    fixture.inspector.rebuildInspector();
    QApplication::processEvents();
    EXPECT_EQ(fixture.row<ButtonsVC>(1)->children(), before) << "the same children, taken back from the pool";
    EXPECT_EQ(fixture.row<ButtonsVC>(3)->children().size(), 3u);
    // Compares pointers: a child that turned up in both rows would have been given out twice by
    // the pool.
    for (auto* child : fixture.row<ButtonsVC>(3)->children())
        EXPECT_EQ(std::find(before.begin(), before.end(), child), before.end()) << "no child is shared by two rows";
}

TEST(InspectorCollectionVC, HeaderClicksColoursAndReuse)
{
    ViewFixture fixture;
    // The default is "x" and the context holds "y", so the property counts as modified and G1's
    // header takes the accent colour.
    fixture.defaults->setValue<std::optional<ContextValue>>("a", responsive({ { "base", "x" } }));
    fixture.context->setValue<std::optional<ContextValue>>("a", responsive({ { "base", "y" } }));
    fixture.inspector.groups = { { group("G1", { inputs("a", "A") }), group("G2", { inputs("c", "C") }) } };
    fixture.inspector.rebuildInspector();
    fixture.inspector.show();
    QApplication::processEvents();
    auto* header = fixture.row<GroupVC>(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->palette().color(QPalette::WindowText), TNZelvoExtensionsUI::accentColor(header->palette()))
        << "a modified group in the accent colour";

    QMouseEvent controlClick(QEvent::MouseButtonPress, QPointF(50, 10), header->mapToGlobal(QPointF(50, 10)), Qt::LeftButton, Qt::LeftButton,
        Qt::ControlModifier);
    int menus = 0;
    // Replaces the display of the menu with a counter, so no real popup opens during the test.
    fixture.list().showMenu = [&](QMenu&, QPoint) { ++menus; };
    QApplication::sendEvent(header, &controlClick);
    EXPECT_TRUE(header->model()->expanded()) << "Ctrl+click does not toggle";
    EXPECT_EQ(menus, 1) << "it opens the menu";

    // The instant clock keeps the toggle from running in real time, so 10 ms of events are enough
    // to see the result.
    TNZelvoUITesting::AnimationClock clock(TNZelvoUITesting::AnimationClock::Mode::instant);
    TNZelvoUITesting::sendClick(*header, QPoint(50, 10));
    TNZelvoUITesting::processEventsFor(10);
    EXPECT_FALSE(header->model()->expanded()) << "a plain click toggles";

    const QColor lightTint = header->tint();
    TNZelvoUITesting::setAppearance(TNZelvoUITesting::Appearance::dark);
    QApplication::processEvents();
    EXPECT_NE(header->tint(), lightTint);
    EXPECT_EQ(header->tint(), QColor::fromRgbF(1, 1, 1, 0.05f));
    EXPECT_EQ(header->titleLabel()->palette().color(QPalette::WindowText), TNZelvoExtensionsUI::accentColor(header->palette())) << "recoloured";
    // The appearance is set outside the fixture and would outlast it, so it is put back for the
    // tests that follow.
    TNZelvoUITesting::setAppearance(TNZelvoUITesting::Appearance::light);

    GroupVC hidden;
    auto model = std::dynamic_pointer_cast<GroupContextModel>((*fixture.inspector.model().inspectorItems)[0]);
    // Red serves as a marker: if configure() coloured a header that is not shown, the marker would
    // be gone.
    hidden.titleLabel()->setPalette(QPalette(Qt::red));
    const QColor before = hidden.titleLabel()->palette().color(QPalette::WindowText);
    hidden.configure(model, {}, false);
    EXPECT_EQ(hidden.titleLabel()->palette().color(QPalette::WindowText), before) << "a header not shown keeps its colour";

    hidden.show();
    auto other = std::dynamic_pointer_cast<GroupContextModel>((*fixture.inspector.model().inspectorItems)[1]);
    hidden.configure(other, {}, false);
    const QColor otherColour = hidden.titleLabel()->palette().color(QPalette::WindowText);
    // The marker again, after the colour for the second model has been noted. If the first model's
    // signal still reached the header, it would repaint the title in that colour and the red would
    // vanish.
    hidden.titleLabel()->setPalette(QPalette(Qt::red));
    model->titleColorChanged.send();
    EXPECT_NE(hidden.titleLabel()->palette().color(QPalette::WindowText), otherColour) << "the earlier model's change reaches it no longer";
}

TEST(InspectorCollectionVC, HelpRectangles)
{
    ViewFixture fixture;
    EXPECT_TRUE(fixture.inspector.helpTargetEntries().empty());
    EXPECT_FALSE(fixture.inspector.rectForHelpTarget("a"));
    std::vector<std::string> properties;
    // Twenty rows need more than the 400 of the inspector: the header takes 30, the first row 41
    // and the other nineteen 31 each, 660 in all. So p19 starts out of sight and revealing it has
    // to scroll.
    for (int i = 0; i < 20; ++i)
        properties.push_back(inputs("p" + std::to_string(i), "P" + std::to_string(i)));
    fixture.inspector.groups = { { group("G1", properties) } };
    fixture.inspector.rebuildInspector();
    fixture.inspector.show();
    QApplication::processEvents();

    auto first = fixture.inspector.rectForHelpTarget("p0");
    ASSERT_TRUE(first);
    const QRect frame = fixture.list().rowWidget(1)->geometry();
    // The row's geometry is relative to the content widget, which moves when the list scrolls,
    // while help rectangles are relative to the inspector. The mapping makes the two comparable.
    const QPoint origin = fixture.list().contentWidget()->mapTo(&fixture.inspector, frame.topLeft());
    EXPECT_EQ(first->top(), origin.y() + 10) << "10 below the frame";
    EXPECT_EQ(first->height(), frame.height() - 20) << "10 above and 10 below taken off";

    EXPECT_FALSE(fixture.inspector.rectForHelpTarget("p19")) << "scrolled out of sight";
    auto revealed = fixture.inspector.revealHelpTarget("p19");
    ASSERT_TRUE(revealed);
    EXPECT_GT(fixture.list().verticalScrollBar()->value(), 0);
    EXPECT_TRUE(fixture.inspector.rectForHelpTarget("p19")) << "on screen now";
    EXPECT_TRUE(fixture.inspector.rect().intersects(*revealed));
}

TEST(InspectorCollectionVC, IdleOnceBuilt)
{
    ViewFixture fixture;
    fixture.inspector.groups = { { group("G1", { inputs("a", "A"), buttons("k", 3) }), group("G2", { inputs("c", "C") }) } };
    fixture.inspector.rebuildInspector();
    fixture.inspector.show();
    // Gives the work that follows building and showing time to end before counting starts.
    TNZelvoUITesting::processEventsFor(300);
    // A filter on the application object sees the events of the objects in the main thread.
    // Returning false lets them pass, so counting changes nothing.
    struct TimerCounter : QObject {
        TimerCounter() { qApp->installEventFilter(this); }
        ~TimerCounter() override { qApp->removeEventFilter(this); }
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Timer;
            return false;
        }
    } timers;
    // A timer that repeats at least once a second would be noticed within this time.
    TNZelvoUITesting::processEventsFor(1000);
    EXPECT_EQ(timers.count, 0);
}
