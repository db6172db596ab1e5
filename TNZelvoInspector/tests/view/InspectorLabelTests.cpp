/*
 * Checks the label beside an inspector control, namely its click zones, modified look, reset menu
 * and text shortening, and then the hover report and override tint of the row view. LabelFixture
 * makes a model for one "align" property and connects the label to it by hand. A test calls bind()
 * first and says whether the context has a parent, then reads the calls recorded by the page or
 * the state of the label. A changed value reaches the label through the main executor, so the
 * queue is drained before the look is checked.
 */
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/view/InspectorLabel.h>
#include <TNZelvoInspector/view/ItemView.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoUITesting/Harness.h>

#include <QMenu>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;

namespace {

// As a base class it is constructed before the fixture's members, so the QApplication exists when
// the label, a QWidget, is made.
struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

struct LabelFixture : ApplicationFirst {

    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> parent = Context::make();
    std::shared_ptr<Context> context = Context::make();
    std::shared_ptr<Context> defaults = Context::make();
    ModelRegistry registry;
    std::shared_ptr<ItemContextModel> model;
    InspectorLabel label;

    /// A responsive "align" property at screen "md", bound to the label as a row configuration does.
    void bind(bool linked)
    {
        TestKindModel::registerIn(registry);
        // The link to a parent is what gives the label its override square; without it the same
        // spot belongs to the responsive zone.
        if (linked)
            context->setParentContext(parent);
        // Default and own value are both "left", so the property starts out unmodified.
        defaults->setValue<std::string>("align", "left");
        context->setValue<std::string>("align", "left");
        // Sent before the model is made, so the model is built with "md" as the current screen.
        environment.screenId.send("md");
        auto params = environment.params(segmentedProperty("align"), context, page);
        params.defaultContext = defaults;
        model = makeItemModel(params, registry);
        label.resize(106, 20);
        label.setText("Align");
        // Each member is assigned before its bind call, because binding subscribes to whatever the
        // member holds at that moment.
        label.itemModel = model;
        label.bindItemModel();
        label.updateModifiedAppearance();
        label.responsiveHandler = model->responsiveHandler;
        label.bindResponsiveHandler();
        label.overrideHandler = model->overrideHandler;
        label.bindOverrideHandler();
    }
};

}

TEST(InspectorLabel, ClicksByZone)
{
    struct Row {
        const char* description;
        bool linked;
        double x;
        // The operation the page is expected to record; an empty string means that the click must
        // cause no call.
        std::string call;
    };
    const Row rows[] = {
        { "x 10 on the shown square switches the override", true, 10, "override" },
        { "x 10 without a square belongs to the responsive zone", false, 10, "update" },
        { "x 20 creates the screen's own value", true, 20, "update" },
        { "x 40 does nothing", true, 40, "" },
    };
    for (const auto& row : rows) {
        // A new fixture for each case, so the recorded calls and the override state of one click
        // cannot leak into the next.
        LabelFixture fixture;
        fixture.bind(row.linked);
        int overrideClicks = 0;
        int labelClicks = 0;
        fixture.label.globalOverrideWasClicked = [&] { ++overrideClicks; };
        fixture.label.labelWasClicked = [&] { ++labelClicks; };
        fixture.label.handleClick(row.x);
        if (row.call.empty()) {
            EXPECT_TRUE(fixture.page->calls.empty()) << row.description;
        } else {
            ASSERT_EQ(fixture.page->calls.size(), 1u) << row.description;
            EXPECT_EQ(fixture.page->calls[0].operation, row.call) << row.description;
        }
        // The callback has to match the operation: "override" goes with the square's callback and
        // "update" with the label's, and the other one stays at 0.
        EXPECT_EQ(overrideClicks, row.call == "override" ? 1 : 0) << row.description;
        EXPECT_EQ(labelClicks, row.call == "update" ? 1 : 0) << row.description;
    }
}

TEST(InspectorLabel, ModifiedLookAndResetMenu)
{
    LabelFixture fixture;
    fixture.bind(false);
    EXPECT_FALSE(fixture.label.showsModified());
    EXPECT_FALSE(fixture.label.makeContextMenu()) << "no menu while the property is at its default";

    // Written straight to the context and not through the page, so the page's record stays empty
    // until the reset below adds its single call with the default "left".
    fixture.context->setValue<std::string>("align", "right");
    EXPECT_FALSE(fixture.label.showsModified()) << "the change arrives through the main executor";
    fixture.environment.drain();
    TNZelvoUITesting::processEventsFor(0);
    EXPECT_TRUE(fixture.label.showsModified());
    EXPECT_TRUE(fixture.label.font().bold());

    auto menu = fixture.label.makeContextMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Reset to Default");
    menu->actions()[0]->trigger();
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].value, ContextValue::string("left"));

    // Dropping the fixture's reference releases the model although the label was given it, so the
    // label must cope with a model that is gone. The look changes once it is asked to update.
    fixture.model.reset();
    fixture.label.updateModifiedAppearance();
    EXPECT_FALSE(fixture.label.showsModified()) << "a released model leaves the regular look";
    EXPECT_FALSE(fixture.label.font().bold());
    EXPECT_FALSE(fixture.label.makeContextMenu());
}

TEST(InspectorLabel, TextRectangleLeavesRoomForTheMarkers)
{
    LabelFixture fixture;
    fixture.bind(true);
    EXPECT_EQ(fixture.label.responsiveState(), ResponsiveMarkerState::inherited);
    EXPECT_EQ(fixture.label.leftInset(), 20);
    EXPECT_EQ(fixture.label.textRect().left(), 20);
    // 106 of width less an inset of 20 leaves 86. At width 12 the difference would be -8, which is
    // held at 0.
    EXPECT_EQ(fixture.label.textRect().width(), 86);
    fixture.label.resize(12, 20);
    EXPECT_EQ(fixture.label.textRect().width(), 0) << "never below width 0";

    // Without the responsive handler its marker needs no room, and the inset falls from 20 to 8.
    fixture.label.responsiveHandler = nullptr;
    EXPECT_EQ(fixture.label.leftInset(), 8) << "only the square";

    // The text now has 98 to itself, still too little for the long title, which keeps its start
    // and ends in an ellipsis. A short title is left whole.
    fixture.label.resize(106, 20);
    fixture.label.setText("A title far too long for the label");
    EXPECT_TRUE(fixture.label.shownText().endsWith(QChar(0x2026))) << fixture.label.shownText().toStdString();
    EXPECT_TRUE(fixture.label.shownText().startsWith("A title"));
    fixture.label.setText("Align");
    EXPECT_EQ(fixture.label.shownText(), "Align");
}

TEST(ItemView, HoverIsReportedAndTheOverrideTints)
{
    LabelFixture fixture;
    fixture.bind(true);
    // Valid because bind() registered the test kind in the registry this model was made from.
    auto* testModel = static_cast<TestKindModel*>(fixture.model.get());
    ItemView view;
    view.resize(300, 30);
    view.responsiveHandler = fixture.model->responsiveHandler;
    view.overrideHandler = fixture.model->overrideHandler;
    view.bindOverrideHandler();
    EXPECT_EQ(view.mode(), ItemView::Mode::normal);
    TNZelvoUITesting::sendEnter(view);
    TNZelvoUITesting::sendLeave(view);
    EXPECT_EQ(testModel->hoverReports, (std::vector<bool> { true, false }));

    // Overriding the property changes the shared handler, and the view follows after the event
    // loop has run.
    fixture.context->overrideProperty("align");
    TNZelvoUITesting::processEventsFor(0);
    EXPECT_EQ(view.mode(), ItemView::Mode::globalOverride);
    // Renders the view into an image; a point near the corner of the empty view can show no text,
    // just its background.
    const QImage picture = view.grab().toImage();
    EXPECT_NE(picture.pixelColor(5, 5), QColor(Qt::transparent)) << "an accent tint behind the row";
}
