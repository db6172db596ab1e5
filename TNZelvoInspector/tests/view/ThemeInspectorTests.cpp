// The theme value rows inside a whole inspector over a real context, theme and recording page: binding shows
// values without writing, each user edit reaches the page once committed with the whole responsive value at the
// current prefix, a change of screen re-reads every row, the theme's list changes arrive a turn later, and the
// shown inspector is idle.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/BorderEditorModels.h>
#include <TNZelvoInspector/ShadowModel.h>
#include <TNZelvoInspector/SpacingModel.h>
#include <TNZelvoInspector/view/BorderEditorViews.h>
#include <TNZelvoInspector/view/InspectorCollectionVC.h>
#include <TNZelvoInspector/view/InspectorRowList.h>
#include <TNZelvoInspector/view/SpacingNumberField.h>
#include <TNZelvoInspector/view/SpacingPopup.h>
#include <TNZelvoInspector/view/SpacingView.h>
#include <TNZelvoInspector/view/ThemeBorderVCs.h>
#include <TNZelvoInspector/view/ThemeColorVC.h>
#include <TNZelvoInspector/view/ThemePopupVCs.h>
#include <TNZelvoInspector/view/ThemeShadowVC.h>
#include <TNZelvoInspector/view/ThemeSpacingSingleVC.h>
#include <TNZelvoInspector/view/ThemeSpacingVC.h>
#include <TNZelvoInspector/view/ZelvoNSPopup.h>

#include <Platform/UserDefaults.h>
#include <TNTailwind/theme/ColorStrip.h>
#include <TNTailwind/theme/FontFamily.h>
#include <TNTailwind/theme/FontStyle.h>
#include <TNTailwind/theme/Typography.h>
#include <TNZelvoUITesting/Harness.h>

#include <TNTailwindUI/ThemeColorChooserVC.h>
#include <TNTailwind/editors/InspectorColorModel.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::TNThemeBorderRadiusValue;
using TNZelvoExtensions::TNThemeBorderWidthValue;
using TNZelvoExtensions::TNThemeShadowValue;
using TNZelvoExtensions::TNThemeSpacingValue;

namespace {

// Builds the JSON of one responsive property. The kind is written twice, as the "kind" value and
// as the key of its payload object. Extra payload must start with a comma, since it follows
// propertyName: "gap" gives
// "themeSpacing":{"propertyName":"gap","mode":"single","allowNegative":true}. The arguments go in
// unescaped, so they must be valid inside a JSON string.
std::string themeProperty(const std::string& key, const std::string& title, const std::string& kind, const std::string& payload = "")
{
    return R"({"identifier":")" + key + R"(","title":")" + title + R"(","responsive":true,"kind":")" + kind + R"(",")" + kind
        + R"(":{"propertyName":")" + key + "\"" + payload + "}}";
}

// Decodes one group that holds a property for each row under test, so the rows are built from JSON
// and not by hand.
std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol> themeGroup()
{
    // The two themeSpacing entries differ by mode: "translate" yields the ThemeSpacingVC row and
    // "single" the ThemeSpacingSingleVC row. The tint entry is written out in full because
    // themeProperty() always marks a property as responsive.
    const std::vector<std::string> properties = {
        themeProperty("offset", "Offset", "themeSpacing", R"(,"mode":"translate","allowNegative":false)"),
        themeProperty("gap", "Gap", "themeSpacing", R"(,"mode":"single","allowNegative":true)"),
        themeProperty("edge", "Border", "themeBorderWidth"),
        themeProperty("corners", "Corners", "themeBorderRadius"),
        themeProperty("shade", "Shade", "themeShadow", R"(,"mode":"box")"),
        themeProperty("family", "Font", "themeFont"),
        themeProperty("type", "Typography", "themeTypography"),
        themeProperty("style", "Text Style", "themeTextStyle"),
        R"({"identifier":"tint","title":"Tint","responsive":false,"kind":"themeColor","themeColor":{"propertyName":"tint"}})",
    };
    std::string list;
    for (const auto& property : properties)
        list += (list.empty() ? "" : ",") + property;
    auto decoded = Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::PropertyGroup>>(
        R"({"title":"Theme","icon":"square","properties":[)" + list + "]}");
    return std::make_shared<TNElement::PropertyGroup::Proxy>(decoded);
}

// Base classes are constructed before members, so inheriting from this creates the application
// before the inspector member. Qt needs a QApplication before any widget is made.
struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

// A complete inspector on a recording page, shown and settled by the end of the constructor.
// Members are destroyed in reverse order, so the inspector goes first, while the registry it
// points to and the environment its hook reads still exist.
struct ThemeInspector : ApplicationFirst {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    std::shared_ptr<Platform::UserDefaults> settings = std::make_shared<Platform::UserDefaults>();
    ModelRegistry registry;
    InspectorCollectionVC inspector;

    ThemeInspector()
    {
        // The registry must know the built-in kinds before rebuildInspector() turns properties
        // into rows.
        registerBuiltins(registry);
        page->store = context;
        settings->set(singleGroupModeKey, false);
        // A plain pointer: the registry belongs to the fixture and has to outlive the inspector,
        // which the member order ensures.
        inspector.model().registry = &registry;
        inspector.model().settings = settings;
        inspector.page = page;
        inspector.context = context;
        inspector.defaultContext = Context::make();
        // Answers the inspector's requests to its host. Only the theme and the publisher of the
        // current screen are supplied; any other request gets an empty std::any. The lambda
        // captures this, so the fixture must stay where it was built.
        inspector.hook = [this](const InspectorHookAppKit& request) -> std::any {
            if (std::holds_alternative<InspectorHook::ZelvoTheme>(request))
                return environment.theme;
            if (std::holds_alternative<InspectorHook::CurrentResponsiveScreenPublisher>(request))
                return environment.publishers;
            return {};
        };
        inspector.resize(320, 1000);
        auto& theme = *environment.theme;
        theme.colorStrips = { std::make_shared<TNTailwind::ColorStrip>("Sand", "#ddbb77"), std::make_shared<TNTailwind::ColorStrip>("Moss", "#448833") };
        // The plain lists are emptied and the base lists filled, so the font, typography and text
        // style pop-ups have known entries that match the ids in storeValues().
        theme.fontFamilies = {};
        theme.baseFontFamilies = { std::make_shared<TNTailwind::FontFamily>("heading", "Arial"), std::make_shared<TNTailwind::FontFamily>("body", "Arial") };
        theme.typographies = {};
        theme.baseTypographies = { TNTailwind::Typography::make("article"), TNTailwind::Typography::make("content") };
        theme.fontStyles = {};
        theme.baseFontStyles = { std::make_shared<TNTailwind::FontStyle>("sm", 1.0), std::make_shared<TNTailwind::FontStyle>("lg", 1.0) };
        // Has to follow the strip list, because the tint value looks up Sand's id in it, and to
        // precede the rebuild, so that the rows find their values when first bound.
        storeValues();
        inspector.groups = { { themeGroup() } };
        inspector.rebuildInspector();
        inspector.show();
        // Settles the environment's own deliveries and then Qt's queue. Tests that change the
        // screen repeat the same pair of calls.
        environment.drain();
        QApplication::processEvents();
    }

    /// Responsive values with a "base" and an "md" entry each (md differs).
    void storeValues()
    {
        ResponsiveContextValue offset, gap, edge, corners, shade;
        // One local value is changed and stored twice. The two entries stay separate: the tests
        // later read top "4" at base and "8" at md.
        TNThemeSpacingValue spacing;
        spacing.topSpacingId = "4";
        offset.setSpacing("base", spacing);
        spacing.topSpacingId = "8";
        offset.setSpacing("md", spacing);
        TNThemeSpacingValue single;
        single.singleId = "2";
        gap.setSpacing("base", single);
        single.singleId = "6";
        gap.setSpacing("md", single);
        TNThemeBorderWidthValue width;
        // The widths here are plain numbers, 1 at base and 3 at md, with the custom flag set,
        // while the other kinds of value name theme entries by id.
        width.useCustomBorderWidth = true;
        width.top = 1;
        edge.setBorderWidth("base", width);
        width.top = 3;
        edge.setBorderWidth("md", width);
        TNThemeBorderRadiusValue radius;
        radius.topLeftBorderRadiusId = "sm";
        corners.setBorderRadius("base", radius);
        radius.topLeftBorderRadiusId = "lg";
        corners.setBorderRadius("md", radius);
        shade.setShadow("base", TNThemeShadowValue("sm", {}));
        shade.setShadow("md", TNThemeShadowValue("lg", {}));
        context->setValue<std::optional<ContextValue>>("offset", ContextValue::responsive(offset));
        context->setValue<std::optional<ContextValue>>("shade", ContextValue::responsive(shade));
        context->setValue<std::optional<ContextValue>>("family", responsive({ { "base", "body" }, { "md", "heading" } }));
        context->setValue<std::optional<ContextValue>>("type", responsive({ { "base", "article" }, { "md", "content" } }));
        context->setValue<std::optional<ContextValue>>("style", responsive({ { "base", "sm" }, { "md", "lg" } }));
        // The tint property is not responsive, so its value is stored without prefixes and a
        // change of screen has no other entry to select.
        context->setValue<std::optional<ContextValue>>(
            "tint", ContextValue::themeColor({ stripId("Sand"), TNZelvoExtensions::Brightness::fourHunred }));
        context->setValue<std::optional<ContextValue>>("gap", ContextValue::responsive(gap));
        context->setValue<std::optional<ContextValue>>("edge", ContextValue::responsive(edge));
        context->setValue<std::optional<ContextValue>>("corners", ContextValue::responsive(corners));
    }

    // Finds a row by its widget type: the first match in list order, or null when there is none. A
    // base type would also match its subclasses, so callers ask for the concrete one. The list
    // keeps ownership of the widget.
    template <class Row>
    Row* row()
    {
        auto& list = *inspector.inspectorScrollView();
        for (std::size_t i = 0; i < list.items().size(); ++i) {
            if (auto* found = dynamic_cast<Row*>(list.rowWidget(i)))
                return found;
        }
        return nullptr;
    }

    std::string stripId(const std::string& name) const
    {
        for (const auto& strip : environment.theme->colorStrips.value())
            if (strip->name.value() == name)
                return strip->id;
        return {};
    }

    /// The three theme pop-up rows: font, typography, text style.
    std::vector<ThemePopupVC*> popupRows()
    {
        // Tests index their expected values and titles by this order, so it must stay font,
        // typography, text style. A missing row leaves a null entry, which callers check before
        // use.
        return { row<ThemeFontVC>(), row<ThemeTypographyVC>(), row<ThemeTextStyleVC>() };
    }

    /// The stored value the pop-up of `popup` shows.
    static std::string shown(ThemePopupVC& popup)
    {
        // A combo box reports -1 when nothing is selected, which is turned into an empty result.
        // Otherwise valueIndex() runs parallel to the pop-up's entries and gives the stored id
        // behind the visible text.
        const int index = popup.popupButton()->currentIndex();
        return index < 0 ? std::string() : popup.valueIndex().at(std::size_t(index));
    }

    // Copies out the responsive value that a recorded call carried. The call must exist and must
    // hold a responsive value, since both are dereferenced directly; a colour edit, for example,
    // carries a plain one.
    ResponsiveContextValue written(std::size_t call) const { return *page->calls.at(call).value->payload<ResponsiveContextValue>(); }
};

// Plays a left-button drag to the right from the middle of the box: a press, one move per pixel,
// and a release at the last position. With dx at 10 that is ten moves, the last of them at the
// release point.
void drag(QWidget& box, int dx)
{
    auto send = [&](QEvent::Type type, QPointF at) {
        // A Qt move event names no button as its cause but lists the left one as held; a release
        // names the left button and lists none as held.
        QMouseEvent event(type, at, box.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &event);
    };
    const QPointF start(box.width() / 2.0, box.height() / 2.0);
    send(QEvent::MouseButtonPress, start);
    for (int x = 1; x <= dx; ++x)
        send(QEvent::MouseMove, start + QPointF(x, 0));
    send(QEvent::MouseButtonRelease, start + QPointF(dx, 0));
}

}

// Covers the reading direction only: the rows follow the stored value for base and then for md,
// and the page must record no call in either state.
TEST(ThemeInspector, ShowingWritesNothingAndAScreenChangeRereadsEveryRow)
{
    ThemeInspector fixture;
    auto* spacing = fixture.row<ThemeSpacingVC>();
    auto* single = fixture.row<ThemeSpacingSingleVC>();
    auto* width = fixture.row<ThemeBorderWidthVC>();
    auto* radius = fixture.row<ThemeBorderRadiusVC>();
    auto* shadow = fixture.row<ThemeShadowVC>();
    ASSERT_TRUE(spacing && single && width && radius && shadow);
    EXPECT_TRUE(fixture.page->calls.empty()) << "showing values never writes";
    EXPECT_EQ(shadow->shadowModel()->themeShadowName, "sm");
    // Both lists follow the order of popupRows(). Each md entry differs from its base entry, so a
    // row that failed to re-read would be noticed.
    const std::vector<std::string> baseShown = { "body", "article", "sm" }, mdShown = { "heading", "content", "lg" };
    auto popups = fixture.popupRows();
    for (std::size_t i = 0; i < popups.size(); ++i) {
        ASSERT_TRUE(popups[i]);
        EXPECT_EQ(ThemeInspector::shown(*popups[i]), baseShown[i]);
    }
    EXPECT_EQ(spacing->spacingModel()->spacingId(SpacingModel::Side::top), "4");
    EXPECT_EQ(width->borderWidthModel()->width(BorderWidthModel::Side::top), 1);
    EXPECT_EQ(radius->borderRadiusModel()->selection(int(BorderRadiusModel::Corner::topLeft)), "sm");
    // Checks only that the single spacing pop-up shows some text, not which entry it is.
    EXPECT_EQ(single->popupButton()->currentText().toStdString().empty(), false);

    // From here the same row widgets are read again without looking them up, so the screen change
    // must update them in place.
    fixture.environment.screenId.send("md");
    fixture.environment.drain();
    QApplication::processEvents();
    EXPECT_EQ(spacing->spacingModel()->spacingId(SpacingModel::Side::top), "8");
    EXPECT_EQ(width->borderWidthModel()->width(BorderWidthModel::Side::top), 3);
    EXPECT_EQ(radius->borderRadiusModel()->selection(int(BorderRadiusModel::Corner::topLeft)), "lg");
    EXPECT_EQ(shadow->shadowModel()->themeShadowName, "lg");
    for (std::size_t i = 0; i < popups.size(); ++i)
        EXPECT_EQ(ThemeInspector::shown(*popups[i]), mdShown[i]);
    EXPECT_TRUE(fixture.page->calls.empty()) << "re-reading never writes";
}

// Each user edit reaches the page as one committed edit (after its changing steps) with the property's title,
// the whole responsive value and the current prefix's entry changed.
TEST(ThemeInspector, UserEditsReachThePageOnceCommittedAtThePrefix)
{
    ThemeInspector fixture;
    // The screen is switched before any edit, so the edits below must change the md entry and
    // leave base alone.
    fixture.environment.screenId.send("md");
    fixture.environment.drain();
    QApplication::processEvents();
    auto* spacing = fixture.row<ThemeSpacingVC>();
    auto* width = fixture.row<ThemeBorderWidthVC>();
    auto* radius = fixture.row<ThemeBorderRadiusVC>();
    auto* shadow = fixture.row<ThemeShadowVC>();
    ASSERT_TRUE(spacing && width && radius && shadow);

    // Collects the committed calls recorded from the given index onwards, skipping changing steps
    // and earlier edits. The pointers refer to entries in the page's own list, so each result is
    // used before the next edit is made.
    auto committed = [&](std::size_t from) {
        std::vector<const PageCall*> found;
        for (std::size_t i = from; i < fixture.page->calls.size(); ++i) {
            if (fixture.page->calls[i].phase == EditPhase::committed)
                found.push_back(&fixture.page->calls[i]);
        }
        return found;
    };

    // A width box dragged by 10 px: one step, then the release.
    std::size_t before = fixture.page->calls.size();
    // Ten pixels to the right raise the md width by one step, from 3 to 4. The drag may also
    // record changing calls, which is why only the committed ones are counted.
    drag(*width->borderWidthView()->numberField(BorderWidthModel::Side::top), 10);
    auto edits = committed(before);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(fixture.page->calls.back().phase, EditPhase::committed) << "the commit closes the drag";
    EXPECT_EQ(edits[0]->title, "Border");
    EXPECT_EQ(edits[0]->propertyName, "edge");
    EXPECT_FALSE(edits[0]->dataCollectionId);
    auto value = *edits[0]->value->payload<ResponsiveContextValue>();
    EXPECT_EQ(value.borderWidthValue("md").top, 4.0f);
    EXPECT_EQ(value.borderWidthValue("base").top, 1.0f) << "the whole responsive value, other screens kept";

    // A corner pop-up choice.
    before = fixture.page->calls.size();
    // Reports a choice the way the pop-up itself would, by the id chosen, without opening a menu.
    radius->borderRadiusView()->popup(BorderRadiusModel::Corner::topRight)->popup()->selectionChanged("xl");
    edits = committed(before);
    ASSERT_EQ(edits.size(), 1u);
    // A pop-up choice has no intermediate steps, so the commit must be the only new call.
    ASSERT_EQ(fixture.page->calls.size(), before + 1);
    EXPECT_EQ(edits[0]->value->payload<ResponsiveContextValue>()->borderRadiusValue("md").topRightBorderRadiusId, "xl");
    EXPECT_EQ(edits[0]->title, "Corners");

    // A spacing side's step.
    before = fixture.page->calls.size();
    spacing->spacingView()->popup(SpacingModel::Side::left)->popup()->selectionChanged("12");
    edits = committed(before);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]->value->payload<ResponsiveContextValue>()->spacingValue("md").leftSpacingId, "12");
    // The left side was edited at md; the top id stored for base must still come along in the
    // written value.
    EXPECT_EQ(edits[0]->value->payload<ResponsiveContextValue>()->spacingValue("base").topSpacingId, "4");

    // "Custom" from the shadow pop-up, then a layer added in the editor it shows.
    before = fixture.page->calls.size();
    // Setting the index in code does not make a combo box emit activated(), which stands for a
    // user's choice, so the test emits it itself.
    shadow->popupButton()->setCurrentIndex(0);
    emit shadow->popupButton()->activated(0);
    ASSERT_EQ(fixture.page->calls.size(), before + 1);
    EXPECT_EQ(fixture.page->calls.back().phase, EditPhase::committed);
    EXPECT_EQ(fixture.page->calls.back().title, "Shade");
    // Choosing "Custom" removes the theme shadow name at md, while base keeps "sm".
    EXPECT_FALSE(fixture.written(before).shadowValue("md").themeShadowName);
    EXPECT_EQ(fixture.written(before).shadowValue("base").themeShadowName, "sm");
    ASSERT_TRUE(shadow->isShadowEditorShown());
    before = fixture.page->calls.size();
    // Adding a layer is a complete edit of its own: one committed call, with the first layer in
    // the md entry.
    shadow->shadowModel()->addShadow();
    ASSERT_EQ(fixture.page->calls.size(), before + 1);
    EXPECT_EQ(fixture.page->calls.back().phase, EditPhase::committed);
    EXPECT_EQ(fixture.written(before).shadowValue("md").shadows.size(), 1u);

    // The font, typography and text style pop-ups: the other entry at md, the base entry kept.
    const std::vector<std::pair<std::string, std::string>> choices = { { "family", "body" }, { "type", "article" }, { "style", "sm" } };
    const std::vector<std::string> titles = { "Font", "Typography", "Text Style" };
    auto popups = fixture.popupRows();
    for (std::size_t i = 0; i < popups.size(); ++i) {
        ASSERT_TRUE(popups[i]);
        const auto& index = popups[i]->valueIndex();
        // An id missing from the pop-up gives an index equal to the size, which the assertion
        // below catches before it is used.
        const int entry = int(std::find(index.begin(), index.end(), choices[i].second) - index.begin());
        ASSERT_LT(entry, int(index.size())) << titles[i];
        before = fixture.page->calls.size();
        popups[i]->popupButton()->setCurrentIndex(entry);
        emit popups[i]->popupButton()->activated(entry);
        ASSERT_EQ(fixture.page->calls.size(), before + 1) << titles[i];
        EXPECT_EQ(fixture.page->calls.back().phase, EditPhase::committed);
        EXPECT_EQ(fixture.page->calls.back().title, titles[i]);
        EXPECT_EQ(fixture.page->calls.back().propertyName, choices[i].first);
        EXPECT_EQ(fixture.page->calls.back().value, responsive({ { "base", choices[i].second }, { "md", choices[i].second } })) << titles[i];
    }

    // The colour, chosen in its chooser: its plain value, not a responsive one.
    auto* colour = fixture.row<ThemeColorVC>();
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->inspectorColorModel()->colorStrip.value()->name.value(), "Sand");
    before = fixture.page->calls.size();
    colour->inspectorColorModel()->toggleColorPicker();
    QApplication::processEvents();
    // "mo" leaves Moss as the only row, and pick() then takes it, so the result does not depend on
    // where Moss stands in the full list.
    colour->chooser()->setFilter("mo");
    colour->chooser()->model().pick();
    QApplication::processEvents();
    ASSERT_EQ(fixture.page->calls.size(), before + 1);
    EXPECT_EQ(fixture.page->calls.back().phase, EditPhase::committed);
    EXPECT_EQ(fixture.page->calls.back().title, "Tint");
    // The strip changes from Sand to Moss, the shade stays at the stored 400, and the md screen
    // plays no part in the value.
    EXPECT_EQ(fixture.page->calls.back().value, ContextValue::themeColor({ fixture.stripId("Moss"), TNZelvoExtensions::Brightness::fourHunred }));
}

// Checks that theme changes reach the row models only when events are processed, and then that the
// settled inspector uses no timers.
TEST(ThemeInspector, ThemeListChangesArriveATurnLaterAndTheInspectorIsIdle)
{
    ThemeInspector fixture;
    auto* spacing = fixture.row<ThemeSpacingVC>();
    auto* width = fixture.row<ThemeBorderWidthVC>();
    auto* radius = fixture.row<ThemeBorderRadiusVC>();
    auto* shadow = fixture.row<ThemeShadowVC>();
    ASSERT_TRUE(spacing && width && radius && shadow);
    auto other = TNTailwind::ZelvoTheme::make();
    // Each signal carries a different theme object while the environment's own theme stays as it
    // was, so the models can only get the new one from the signal.
    fixture.environment.theme->spacingsChanged.send(other);
    fixture.environment.theme->borderWidthsChanged.send(other);
    fixture.environment.theme->borderRadiiChanged.send(other);
    fixture.environment.theme->shadowsChanged.send(other);
    // The comparisons look at which theme object is held. Here, before any event has run, the
    // models must still have the earlier one.
    EXPECT_NE(spacing->spacingModel()->theme(), other);
    EXPECT_NE(width->borderWidthModel()->theme(), other);
    EXPECT_NE(radius->borderRadiusModel()->theme(), other) << "not during the send";
    EXPECT_NE(shadow->shadowModel()->editor->theme.value(), other);
    QApplication::processEvents();
    EXPECT_EQ(spacing->spacingModel()->theme(), other);
    EXPECT_EQ(width->borderWidthModel()->theme(), other);
    EXPECT_EQ(radius->borderRadiusModel()->theme(), other);
    EXPECT_EQ(shadow->shadowModel()->editor->theme.value(), other);

    // The shadow editor shown as well.
    emit shadow->popupButton()->activated(0);
    ASSERT_TRUE(shadow->isShadowEditorShown());
    // Gives timers started by showing the editor time to run out, so that the count below covers
    // the idle state alone.
    TNZelvoUITesting::processEventsFor(300);
    // Counts timer events across the whole application, since a filter on qApp sees events before
    // their receivers do. It is declared after the fixture and so is destroyed, and the filter
    // removed, first.
    struct TimerCounter : QObject {
        TimerCounter() { qApp->installEventFilter(this); }
        ~TimerCounter() override { qApp->removeEventFilter(this); }
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The comparison adds 1 for a timer event and 0 for anything else. Returning false
            // lets every event go on to its receiver, so counting does not change what the
            // inspector does.
            count += event->type() == QEvent::Timer;
            return false;
        }
    } timers;
    // A repeating timer with a period well under a second would fire at least once in this time
    // and fail the test.
    TNZelvoUITesting::processEventsFor(1000);
    EXPECT_EQ(timers.count, 0) << "no timer wakes a shown inspector of theme rows";
}
