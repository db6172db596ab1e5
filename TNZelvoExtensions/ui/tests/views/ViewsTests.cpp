/*
 * Exercises the widget helpers on live Qt objects: size hints, scroll shadows, layouts, window
 * documents, view scaling and palette colours. Every test runs in one fixture, which has the
 * application in place before a widget is built and restores the light appearance afterwards.
 */
#include "TNZelvoExtensionsUI/ColorRoles.h"
#include "TNZelvoExtensionsUI/MinimumWidthBox.h"
#include "TNZelvoExtensionsUI/TNShadowedScrollView.h"
#include "TNZelvoExtensionsUI/ViewHelpers.h"

#include "TNZelvoUITesting/Harness.h"

#include <QApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace TNZelvoExtensionsUI;
using namespace TNZelvoUITesting;

namespace {

class Views : public ::testing::Test {
protected:
    void SetUp() override { application(); }
    // The shadow test ends in the dark appearance, so it is put back here for whichever test
    // follows.
    void TearDown() override { setAppearance(Appearance::light); }
};

}

TEST_F(Views, MinimumWidthBoxWidensItsHint)
{
    MinimumWidthBox box;
    EXPECT_EQ(box.sizeHint().width(), 220);
    // The setter returns the box itself, so calls can be chained.
    EXPECT_EQ(&box.settingMinimumWidth(300), &box);
    EXPECT_EQ(box.sizeHint().width(), 300);

    // Content wider than the minimum keeps its own width.
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel;
    label->setFixedWidth(500);
    layout->addWidget(label);
    EXPECT_GE(box.sizeHint().width(), 500);
}

TEST_F(Views, ShadowFollowsTheVerticalOffset)
{
    TNShadowedScrollView scroll;
    scroll.resize(200, 100);
    auto* content = new QWidget;
    // A scroll bar clamps setValue to its range, so the content has to be much taller than the
    // 100-pixel view for the value 40 to be reached.
    content->setFixedSize(180, 1000);
    scroll.setWidget(content);
    scroll.show();

    EXPECT_FALSE(scroll.isShadowVisible());
    scroll.verticalScrollBar()->setValue(40);
    EXPECT_TRUE(scroll.isShadowVisible());
    scroll.verticalScrollBar()->setValue(0);
    EXPECT_FALSE(scroll.isShadowVisible());

    EXPECT_DOUBLE_EQ(scroll.shadowOpacity(), 0.1);
    setAppearance(Appearance::dark);
    EXPECT_DOUBLE_EQ(scroll.shadowOpacity(), 0.2);
}

TEST_F(Views, FillConstraintsAndSubviews)
{
    QWidget parent;
    parent.resize(300, 200);
    auto* child = new QWidget(&parent);
    QLayout* layout = fillConstraints(*child);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    parent.show();
    // Qt normally lays out when a posted event is handled. No event loop runs here, so the layout
    // is applied by hand before the geometry is read.
    layout->activate();
    EXPECT_EQ(child->geometry(), parent.rect());

    auto* second = new QWidget(&parent);
    EXPECT_EQ(fillConstraints(*second), nullptr) << "the parent's layout is left alone";
    QWidget orphan;
    EXPECT_EQ(fillConstraints(orphan), nullptr);

    // A QPointer turns null when its object is deleted, which tells deletion from mere removal
    // from the parent. No events run before the check, so the deletion has to be immediate.
    QPointer<QWidget> watched = child;
    removeAllSubviews(parent);
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
}

TEST_F(Views, DocumentOfTheWindow)
{
    struct Document : WindowDocument { };
    QWidget window;
    // The inner widget sits two levels below the window, so the lookup has to get past a plain
    // widget in between.
    auto* inner = new QWidget(new QWidget(&window));
    EXPECT_EQ(documentForView(*inner), nullptr);

    auto document = std::make_shared<Document>();
    setDocumentForWindow(window, document);
    EXPECT_EQ(documentForView(*inner), document);
    setDocumentForWindow(window, nullptr);
    EXPECT_EQ(documentForView(*inner), nullptr);
}

TEST_F(Views, SetScaleUndoesThePreviousScaling)
{
    QGraphicsView view;
    view.rotate(0);
    view.translate(5, 5);
    ViewScaling::setScale(view, 2);
    // The same factor is set twice on purpose: scaling that multiplied would give 4 here, and 1
    // after the 0.5 below.
    ViewScaling::setScale(view, 2);
    EXPECT_DOUBLE_EQ(ViewScaling::scale(view).width(), 2);
    EXPECT_DOUBLE_EQ(ViewScaling::scale(view).height(), 2);
    ViewScaling::setScale(view, 0.5);
    EXPECT_DOUBLE_EQ(ViewScaling::scale(view).width(), 0.5);
    ViewScaling::resetScaling(view);
    EXPECT_EQ(ViewScaling::scale(view), ViewScaling::unitSize);
}

TEST_F(Views, ColorRolesFromThePalette)
{
    using TNZelvoUITesting::Appearance;
    auto light = TNZelvoUITesting::palette(Appearance::light);
    auto dark = TNZelvoUITesting::palette(Appearance::dark);
    EXPECT_EQ(TNZelvoExtensionsUI::accentColor(light), light.color(QPalette::Highlight));
    // rgb() leaves the alpha out, so the colour and its half opacity are checked apart; the
    // tolerance allows for the rounding of a stored alpha.
    EXPECT_EQ(TNZelvoExtensionsUI::secondaryLabelColor(light).rgb(), light.color(QPalette::Text).rgb());
    EXPECT_NEAR(TNZelvoExtensionsUI::secondaryLabelColor(light).alphaF(), 0.5, 0.01);
    EXPECT_FALSE(TNZelvoExtensionsUI::isDark(light));
    EXPECT_TRUE(TNZelvoExtensionsUI::isDark(dark));
}
