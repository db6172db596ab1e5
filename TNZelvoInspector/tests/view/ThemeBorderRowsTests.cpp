/*
 * Tests the border width and border radius editors twice over: as bare views on their own models,
 * and as inspector rows bound to a context model. The bare tests check drag steps, control
 * positions and the cursor. In the row tests a value stored in a Context is loaded into the editor
 * when the row is configured, and edits travel back to a TestPage that records them with their
 * phase. The last tests check which model and which theme signals a row listens to, where delivery
 * needs a turn of the event loop.
 */
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/BorderEditorModels.h>
#include <TNZelvoInspector/ThemeBorderContextModels.h>
#include <TNZelvoInspector/view/BorderEditorViews.h>
#include <TNZelvoInspector/view/InspectorLabel.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>
#include <TNZelvoInspector/view/SpacingNumberField.h>
#include <TNZelvoInspector/view/SpacingPopup.h>
#include <TNZelvoInspector/view/ThemeBorderVCs.h>
#include <TNZelvoInspector/view/ZelvoNSPopup.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::TNThemeBorderRadiusValue;
using TNZelvoExtensions::TNThemeBorderWidthValue;
using Side = BorderWidthModel::Side;
using Corner = BorderRadiusModel::Corner;

namespace {

// The kind is inserted twice, as the value of "kind" and as the key of the object with its
// parameters. The property name "edge" must match the key used by storeWidth and storeRadius, and
// it also shows up in the row's object name. The title "Edge" becomes the label text.
std::shared_ptr<const TNElement::TNElementPropertyProtocol> borderProperty(const std::string& kind)
{
    return property(R"({"identifier":"B","title":"Edge","responsive":true,"kind":")" + kind + R"(",")" + kind
        + R"(":{"propertyName":"edge"}})");
}

// Used as a base class or as the first local of a test, so that the application exists before a
// widget is built.
struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

void send(QWidget& widget, QEvent::Type type, QPointF at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

/// Presses the box at its centre, moves one pixel at a time by (dx, dy) and releases there.
void drag(QWidget& box, int dx, int dy)
{
    const QPointF start(box.width() / 2.0, box.height() / 2.0);
    send(box, QEvent::MouseButtonPress, start);
    // One move per pixel of the longer axis. When dx and dy are both 0 there are no moves, and
    // thus no division by zero, only a press and a release.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int i = 1; i <= steps; ++i)
        send(box, QEvent::MouseMove, start + QPointF(double(dx) * i / steps, double(dy) * i / steps));
    send(box, QEvent::MouseButtonRelease, start + QPointF(dx, dy));
}

// Holds what a bound row needs. The row is the last member, so it is built after the environments,
// the page and the registry, and destroyed before them.
template <class Row, class Model>
struct RowFixture : ApplicationFirst {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    ModelRegistry models;
    RowEnvironment rowEnvironment;
    Row row;

    RowFixture() { row.resize(320, int(row.sizeHint().height())); }

    // Any stored value has to be in the context before this call, because configuring the row
    // loads it into the editor. Call it once the test's setup is complete; the returned model is
    // null if the kind does not produce a Model.
    std::shared_ptr<Model> bind(const std::string& kind)
    {
        registerBuiltins(models);
        // Gives the page the same context the model reads from, so an edit made in the row ends up
        // where a later load finds it.
        page->store = context;
        auto made = std::dynamic_pointer_cast<Model>(makeItemModel(environment.params(borderProperty(kind), context, page), models));
        row.configure(made, rowEnvironment);
        return made;
    }
};

using WidthFixture = RowFixture<ThemeBorderWidthVC, ThemeBorderWidthContextModel>;
using RadiusFixture = RowFixture<ThemeBorderRadiusVC, ThemeBorderRadiusContextModel>;

// Writes under the "base" entry of a responsive value, straight into the context and past the
// page, so the setup leaves no recorded call.
void storeWidth(Context& context, const TNThemeBorderWidthValue& value)
{
    ResponsiveContextValue stored;
    stored.setBorderWidth("base", value);
    // The type argument has to be the optional one, the same type the radius test uses to read
    // "edge" back.
    context.setValue<std::optional<ContextValue>>("edge", ContextValue::responsive(stored));
}

void storeRadius(Context& context, const TNThemeBorderRadiusValue& value)
{
    ResponsiveContextValue stored;
    stored.setBorderRadius("base", value);
    context.setValue<std::optional<ContextValue>>("edge", ContextValue::responsive(stored));
}

}

TEST(BorderEditorViews, DragStepsOfOnePixelUnit)
{
    ApplicationFirst first;
    struct Step {
        const char* description;
        int dx;
        int dy;
        std::int64_t expected;
    };
    // Each row is one whole drag from 0 on a fresh box; steps need t past the last step by more than 4.
    const Step steps[] = {
        { "3 px right changes nothing", 3, 0, 0 },
        { "10 px right raises by 1", 10, 0, 1 },
        { "20 px right twice", 20, 0, 2 },
        { "10 px up equals 10 px right", 0, -10, 1 },
        { "10 px left lowers below 0", -10, 0, -1 },
        { "10 px down lowers", 0, 10, -1 },
        { "diagonal right and down cancels", 10, 10, 0 },
    };
    for (const auto& step : steps) {
        auto model = std::make_shared<BorderRadiusModel>();
        // The number boxes belong to the custom mode; the default is theme mode with pop-ups.
        model->setUseCustomBorderRadius(true);
        BorderRadiusView view(model);
        view.resize(view.sizeHint());
        auto* box = view.numberField(Corner::topLeft);
        drag(*box, step.dx, step.dy);
        EXPECT_EQ(model->radius(Corner::topLeft), step.expected) << step.description;
    }

    // A new drag measures from 0 again.
    auto model = std::make_shared<BorderWidthModel>();
    model->setUseCustomBorderWidth(true);
    BorderWidthView view(model);
    view.resize(view.sizeHint());
    drag(*view.numberField(Side::left), 20, 0);
    EXPECT_EQ(model->width(Side::left), 2) << "the left box dragged right raises the left width";
    // t must start from 0 and so must the mark of the last step. If that mark had survived the
    // first drag, where it ended near 10, the 5 reached here would count as a step down and give 1
    // instead of 3.
    drag(*view.numberField(Side::left), 10, 0);
    EXPECT_EQ(model->width(Side::left), 3);
    drag(*view.numberField(Side::left), 3, 0);
    EXPECT_EQ(model->width(Side::left), 3);
    // The spacing field would turn 3 into 5 on such a press; the border boxes leave it alone.
    drag(*view.numberField(Side::left), 0, 0);
    EXPECT_EQ(model->width(Side::left), 3) << "no rounding: a press alone changes nothing";
}

TEST(BorderEditorViews, ControlPositions)
{
    ApplicationFirst first;
    auto widths = std::make_shared<BorderWidthModel>();
    BorderWidthView widthView(widths);
    widthView.resize(320, 110);
    auto radii = std::make_shared<BorderRadiusModel>();
    BorderRadiusView radiusView(radii);
    radiusView.resize(320, 50);
    // A hidden widget keeps its resize pending (its children unplaced) until it is shown.
    widthView.show();
    radiusView.show();

    struct Row {
        const char* description;
        QWidget* control;
        QPointF offset;
        int width;
    };
    // Offsets run from the centre of the editor view to the centre of the control. The boxes and
    // pop-ups on the left share x -50, while on the right the pop-ups sit at 25 and the boxes at
    // 20.
    const Row rows[] = {
        { "width top", widthView.numberField(Side::top), { 0, -32.5 }, 70 },
        { "width right", widthView.numberField(Side::right), { 55, 0 }, 70 },
        { "width bottom", widthView.popup(Side::bottom), { 0, 32.5 }, 70 },
        { "width left, no 15 px shift", widthView.popup(Side::left), { -55, 0 }, 70 },
        { "radius top left box", radiusView.numberField(Corner::topLeft), { -50, -15 }, 66 },
        { "radius top right box", radiusView.numberField(Corner::topRight), { 20, -15 }, 66 },
        { "radius bottom left pop-up", radiusView.popup(Corner::bottomLeft), { -50, 15 }, 60 },
        { "radius bottom right pop-up 5 further", radiusView.popup(Corner::bottomRight), { 25, 15 }, 60 },
        { "radius top right pop-up 5 further", radiusView.popup(Corner::topRight), { 25, -15 }, 60 },
    };
    for (const auto& row : rows) {
        // The cast is unchecked and holds only while the controls are direct children of the
        // editor view.
        auto* parent = static_cast<BorderEditorView*>(row.control->parentWidget());
        const QPointF at = QRectF(row.control->geometry()).center() - parent->centre();
        // Widgets sit on whole pixels, so an offset such as 32.5 can be off by half a pixel.
        // QRectF is used above because its centre, unlike that of QRect, keeps the half.
        EXPECT_NEAR(at.x(), row.offset.x(), 0.51) << row.description;
        EXPECT_NEAR(at.y(), row.offset.y(), 0.51) << row.description;
        EXPECT_EQ(row.control->width(), row.width) << row.description;
    }
    EXPECT_EQ(widthView.toggleRect(), QRectF(320 - 12 - 16, 8, 16, 16)) << "border width: top trailing corner";
    // The icon is 16 high in a view 50 high, and (50 - 16) / 2 gives the 17.
    EXPECT_EQ(radiusView.toggleRect(), QRectF(320 - 12 - 16, 17, 16, 16)) << "border radius: trailing edge, vertically centred";
}

TEST(ThemeBorderWidthVC, LoadsCutNumbersAndBindsWithoutWriting)
{
    struct Row {
        const char* description;
        std::optional<float> right;
        std::optional<float> left;
        std::int64_t shownRight;
        std::int64_t shownLeft;
    };
    // The fraction is cut towards zero: -2.9 reads -2, where rounding down would give -3, and 1.5
    // reads 1, where rounding to nearest would give 2. An absent side reads 0, and NaN needs its
    // own rule because converting it to an integer is undefined in C++.
    const Row rows[] = {
        { "2.9 and -2.9", 2.9f, -2.9f, 2, -2 },
        { "1.5 and absent", 1.5f, std::nullopt, 1, 0 },
        { "NaN reads 0", std::nanf(""), 7.0f, 0, 7 },
    };
    for (const auto& row : rows) {
        WidthFixture fixture;
        TNThemeBorderWidthValue value;
        value.useCustomBorderWidth = true;
        value.right = row.right;
        value.left = row.left;
        storeWidth(*fixture.context, value);
        fixture.bind("themeBorderWidth");
        EXPECT_TRUE(fixture.page->calls.empty()) << "binding is not an edit: " << row.description;
        EXPECT_EQ(fixture.row.borderWidthView()->numberField(Side::right)->value(), row.shownRight) << row.description;
        EXPECT_EQ(fixture.row.borderWidthView()->numberField(Side::left)->value(), row.shownLeft) << row.description;
    }
}

TEST(ThemeBorderRadiusVC, LoadsCornersAndWritesEditsWithTheirPhases)
{
    RadiusFixture fixture;
    TNThemeBorderRadiusValue value;
    value.useCustomBorderRadius = true;
    // Both numbers have a fraction, so the loaded 2 and -2 differ from the stored value. Even so,
    // binding must not write the cut numbers back.
    value.topLeft = 2.9f;
    value.bottomRight = -2.9f;
    storeRadius(*fixture.context, value);
    fixture.bind("themeBorderRadius");
    auto* view = fixture.row.borderRadiusView();
    EXPECT_EQ(view->numberField(Corner::topLeft)->value(), 2);
    EXPECT_EQ(view->numberField(Corner::bottomRight)->value(), -2);
    ASSERT_TRUE(fixture.page->calls.empty());

    // The editor sends whole pixels and all four corners, so any value it sends now carries the cut 2 (not the
    // stored 2.9) and 0 for the absent corners. Store such a value (read back without a write) to see that an
    // equal value is not written.
    value.topLeft = 2.0f;
    value.topRight = 0.0f;
    value.bottomLeft = 0.0f;
    value.bottomRight = -2.0f;
    storeRadius(*fixture.context, value);
    fixture.environment.drain();
    ASSERT_TRUE(fixture.page->calls.empty()) << "a stored value read back is not an edit";

    // An id given its own value: equal to the stored one, nothing written.
    fixture.row.borderRadiusModel()->setBorderRadiusId(Corner::topLeft, std::nullopt);
    EXPECT_TRUE(fixture.page->calls.empty());

    // Starts from 2 and makes two steps, writing 3 and then 4.
    drag(*view->numberField(Corner::topLeft), 20, 0);
    ASSERT_EQ(fixture.page->calls.size(), 3u) << "two steps, then the release";
    EXPECT_EQ(fixture.page->calls[0].phase, EditPhase::changing);
    EXPECT_EQ(fixture.page->calls[1].phase, EditPhase::changing);
    // The release brings no new number, yet it must still reach the page: the skipping of equal
    // values may not swallow the commit that closes the drag.
    EXPECT_EQ(fixture.page->calls[2].phase, EditPhase::committed);
    auto stored = fixture.context->value<std::optional<ContextValue>>("edge");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->payload<ResponsiveContextValue>()->borderRadiusValue("base").topLeft, 4.0f);
    fixture.environment.drain();
    EXPECT_EQ(view->numberField(Corner::topLeft)->value(), 4) << "the stored value came back unchanged";

    // The toggle, a committed edit with the numbers kept.
    const QRectF toggle = view->toggleRect();
    // Only a press is sent; the toggle acts on it without waiting for the release.
    send(*view, QEvent::MouseButtonPress, toggle.center());
    ASSERT_EQ(fixture.page->calls.size(), 4u);
    EXPECT_EQ(fixture.page->calls[3].phase, EditPhase::committed);
    auto toggled = fixture.page->calls[3].value->payload<ResponsiveContextValue>()->borderRadiusValue("base");
    EXPECT_FALSE(toggled.useCustomBorderRadius);
    EXPECT_EQ(toggled.topLeft, 4.0f);
}

TEST(ThemeBorderWidthVC, DisabledNothingReactsAndTheToggleIsTertiary)
{
    WidthFixture fixture;
    auto model = fixture.bind("themeBorderWidth");
    // No edit mode was stored, so the editor is in theme mode here and the pop-ups are the
    // controls to look at first.
    fixture.row.enabledDidChange(false);
    auto* view = fixture.row.borderWidthView();
    EXPECT_FALSE(view->isEnabled());
    EXPECT_EQ(view->toggleColor(), TNZelvoExtensionsUI::tertiaryLabelColor(view->palette()));
    for (Side side : { Side::top, Side::right, Side::bottom, Side::left }) {
        EXPECT_FALSE(view->popup(side)->isEnabled());
        EXPECT_FALSE(view->popup(side)->popup()->isEnabled());
    }
    // The event is delivered directly, but QWidget::event discards mouse presses for a disabled
    // widget, so the direct route still tests the disabled state.
    send(*view, QEvent::MouseButtonPress, view->toggleRect().center());
    EXPECT_FALSE(fixture.row.borderWidthModel()->useCustomBorderWidth()) << "the toggle takes no tap";
    EXPECT_TRUE(fixture.page->calls.empty());

    // Set on the model, since the toggle takes no tap now. The call list is cleared next so that
    // this change cannot be mistaken for one made by the drag.
    fixture.row.borderWidthModel()->setUseCustomBorderWidth(true);
    fixture.page->calls.clear();
    drag(*view->numberField(Side::top), 20, 0);
    EXPECT_TRUE(fixture.page->calls.empty()) << "a disabled box takes no drag";
    EXPECT_EQ(fixture.row.borderWidthModel()->width(Side::top), 0);

    fixture.row.enabledDidChange(true);
    // The mode set while disabled has taken hold; the tertiary colour merely covered it until the
    // row was enabled again.
    EXPECT_EQ(view->toggleColor(), TNZelvoExtensionsUI::secondaryLabelColor(view->palette())) << "custom mode: secondary";
    fixture.row.borderWidthModel()->setUseCustomBorderWidth(false);
    EXPECT_EQ(view->toggleColor(), TNZelvoExtensionsUI::accentColor(view->palette())) << "theme mode: accent";
}

// The boxes show their own resize cursor: a drag ending outside the box leaves no application cursor behind.
TEST(ThemeBorderRadiusVC, DragsEndingOutsideLeaveNoCursor)
{
    auto model = std::make_shared<BorderRadiusModel>();
    ApplicationFirst first;
    model->setUseCustomBorderRadius(true);
    BorderRadiusView view(model);
    view.resize(view.sizeHint());
    auto* box = view.numberField(Corner::bottomLeft);
    EXPECT_EQ(box->cursor().shape(), Qt::SizeVerCursor);
    for (int i = 0; i < 10; ++i)
        drag(*box, 200, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ThemeBorderVCs, ReboundRowsForgetTheirEarlierModel)
{
    WidthFixture fixture;
    // Keeping this pointer holds the earlier model alive, so its signals can still be sent below.
    // Silence then proves that the row stopped listening, not that the model is gone.
    auto first = fixture.bind("themeBorderWidth");
    auto params = fixture.environment.params(borderProperty("themeBorderWidth"), Context::make(), fixture.page);
    auto secondTheme = TNTailwind::ZelvoTheme::make();
    // A theme of its own tells the second model apart from the first, which keeps the
    // environment's theme.
    params.theme = secondTheme;
    auto second = std::dynamic_pointer_cast<ThemeBorderWidthContextModel>(makeItemModel(params, fixture.models));
    fixture.row.configure(second, fixture.rowEnvironment);
    EXPECT_EQ(fixture.row.model, second);
    EXPECT_EQ(fixture.row.borderWidthModel()->theme(), secondTheme);
    fixture.environment.theme->borderWidthsChanged.send(TNTailwind::ZelvoTheme::make());
    // Theme changes arrive a turn of the event loop later. Without this turn the next check would
    // pass even if the row still listened to the old theme.
    QApplication::processEvents();
    EXPECT_EQ(fixture.row.borderWidthModel()->theme(), secondTheme) << "the earlier model's theme is not heard";

    // The editor now differs from what either model would load; a reload or an enabled copy would show.
    fixture.page->store = nullptr;
    fixture.row.borderWidthModel()->setWidth(Side::top, 7);
    fixture.row.borderWidthModel()->setEnabled(false);
    first->borderWidthChanged.send();
    first->enabledChanged.send();
    EXPECT_EQ(fixture.row.borderWidthModel()->width(Side::top), 7) << "the earlier model's value change is not heard";
    EXPECT_FALSE(fixture.row.borderWidthModel()->enabled()) << "nor its enabled change";
    // The counter-check: the second model's context holds no width, so its reload replaces 7 with
    // 0. This shows that the signal sent above would have had a visible effect had the row heard
    // it.
    second->borderWidthChanged.send();
    EXPECT_EQ(fixture.row.borderWidthModel()->width(Side::top), 0) << "the new model's is";
}

// Bound through the row registry: nothing written, the label named, and each row hears its own list of the theme
// a turn of the event loop later, not inside the send.
TEST(ThemeBorderVCs, RegistryBindingAndThemeChangesATurnLater)
{
    ApplicationFirst first;
    InspectorEnvironment environment;
    auto page = std::make_shared<TestPage>();
    ModelRegistry models;
    registerBuiltins(models);
    RowRegistry rows;
    registerBuiltinRows(rows);
    RowEnvironment rowEnvironment;

    for (const std::string kind : { "themeBorderWidth", "themeBorderRadius" }) {
        auto model = makeItemModel(environment.params(borderProperty(kind), Context::make(), page), models);
        const std::string identifier = kind == "themeBorderWidth" ? "ThemeBorderWidthVC" : "ThemeBorderRadiusVC";
        ASSERT_EQ(model->itemIdentifier(), identifier);
        // Made without a parent, so the unique_ptr is the sole owner and the row is gone before
        // the next kind is tried.
        std::unique_ptr<QWidget> widget(rows.kind(identifier)->make(nullptr));
        // A cast to a reference throws on a mismatch, so a wrong widget kind fails the test here
        // at once.
        auto& row = dynamic_cast<ThemeBorderVC&>(*widget);
        rows.configureItem(row, model, rowEnvironment);
        EXPECT_TRUE(page->calls.empty()) << kind << ": binding writes nothing";
        EXPECT_EQ(row.label->text(), "Edge");
        EXPECT_EQ(row.objectName(), "help.inspector.edge");
        EXPECT_EQ(row.editorView()->editorModel()->theme(), environment.theme);

        auto other = TNTailwind::ZelvoTheme::make();
        // The width row must follow borderWidthsChanged and the radius row borderRadiiChanged; the
        // roles swap with the kind, so each signal serves once as own and once as foreign.
        auto& own = kind == "themeBorderWidth" ? environment.theme->borderWidthsChanged : environment.theme->borderRadiiChanged;
        auto& foreign = kind == "themeBorderWidth" ? environment.theme->borderRadiiChanged : environment.theme->borderWidthsChanged;
        foreign.send(other);
        // Lets a delayed delivery happen before the check; otherwise a row wrongly following the
        // foreign list would still show the old theme and pass.
        QApplication::processEvents();
        EXPECT_EQ(row.editorView()->editorModel()->theme(), environment.theme) << kind << ": the other list is not this row's";
        own.send(other);
        // Must be checked before the event loop runs again, as the turn after it delivers the new
        // theme.
        EXPECT_EQ(row.editorView()->editorModel()->theme(), environment.theme) << kind << ": not during the send";
        QApplication::processEvents();
        EXPECT_EQ(row.editorView()->editorModel()->theme(), other) << kind;
    }
}
