/*
 * Drives a SpacingView and its SpacingModel together: mouse events go into the view, and the tests
 * read back the model's state, the edits it publishes and the view's geometry and colours. The
 * fixture records published edits in order, so a test clears that list after its setup and then
 * counts only what its own action caused. The cases cover the layout around the link box, linking
 * by tap, the switch between theme and custom mode, the disabled state and the edit phases of a
 * drag.
 */
#include <TNZelvoInspector/SpacingModel.h>
#include <TNZelvoInspector/view/SpacingNumberField.h>
#include <TNZelvoInspector/view/SpacingPopup.h>
#include <TNZelvoInspector/view/SpacingView.h>
#include <TNZelvoInspector/view/ZelvoNSPopup.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace TNZelvoInspector;
using Side = SpacingModel::Side;
using TNZelvoExtensions::EditPhase;

namespace {

struct ViewFixture {
    ViewFixture()
        : model((TNZelvoUITesting::application(), std::make_shared<SpacingModel>()))
        , view(model)
    {
        view.resize(300, 95);
        view.show();
        token = model->spacingValueChanged.sink([this](const SpacingEdit& edit) { edits.push_back(edit); });
    }

    void press(QWidget& widget, QPointF at)
    {
        // The event is sent straight to the given widget, with no search for a child under the
        // point. A press on the view therefore reaches the view even where a side's control might
        // cover that spot.
        QMouseEvent down(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &up);
    }
    /// A point well inside the side's triangle of the link box.
    QPointF inside(Side side) const
    {
        const QPointF mid = view.linkBox().center();
        const QPointF edge = view.fieldCentre(side);
        // The side's field centre lies on the middle of the box edge, so 0.7 of the way there
        // stays clear of both the edge and the diagonals. For the left side that is 38.5 px from
        // the centre, out of 55.
        return mid + (edge - mid) * 0.7;
    }

    std::shared_ptr<SpacingModel> model;
    SpacingView view;
    std::vector<SpacingEdit> edits;
    // Declared last and so destroyed first, before the edits vector that the sink writes to.
    Platform::AnyCancellable token;
};

}

TEST(SpacingView, FieldCentresAndShapes)
{
    ViewFixture fixture;
    const QPointF centre = fixture.view.linkBox().center();
    EXPECT_EQ(fixture.view.linkBox().size(), QSizeF(110, 65));
    struct Row {
        Side side;
        QPointF offset;
    };
    // The offsets are half the box's 110 by 65, which puts the controls on the middles of its
    // edges.
    const Row rows[] = { { Side::left, { -55, 0 } }, { Side::right, { 55, 0 } }, { Side::top, { 0, -32.5 } }, { Side::bottom, { 0, 32.5 } } };
    for (const auto& row : rows) {
        EXPECT_EQ(fixture.view.fieldCentre(row.side) - centre, row.offset) << int(row.side);
        const QRect field = fixture.view.popup(row.side)->geometry();
        // QRect::center works in whole pixels and gives left + 34 for a width of 70, half a pixel
        // before the true centre at 35 less its own rounding. The 0.5 and the tolerance of 1
        // absorb that.
        EXPECT_NEAR(field.center().x() + 0.5, fixture.view.fieldCentre(row.side).x(), 1.0);
        EXPECT_EQ(field.width(), 70);
        for (const auto& other : rows)
            EXPECT_EQ(fixture.view.linkContentShape(other.side).contains(fixture.inside(row.side)), other.side == row.side)
                << "the triangles tile the box: " << int(row.side) << " vs " << int(other.side);
    }
    EXPECT_EQ(fixture.view.iconRect(), QRectF(300 - 12 - 16, 8, 16, 16));
}

TEST(SpacingView, TapsToggleLinksAndCopy)
{
    ViewFixture fixture;
    fixture.model->assignNumber(Side::top, 4);
    fixture.model->assignSpacingId(Side::top, "sm");
    fixture.model->assignNumber(Side::bottom, 8);
    fixture.edits.clear();

    // Top holds 4 and "sm" while bottom holds 8 without an id. Tapping the top triangle links the
    // axis and copies top over bottom, so both the number and the id must arrive there.
    fixture.press(fixture.view, fixture.inside(Side::top));
    EXPECT_TRUE(fixture.model->linkVertical());
    EXPECT_EQ(fixture.model->bottom(), 4) << "the tapped side's number goes to its partner";
    EXPECT_EQ(fixture.model->spacingId(Side::bottom), "sm");
    ASSERT_EQ(fixture.edits.size(), 3u);
    EXPECT_EQ(fixture.edits.back().phase, EditPhase::committed);

    // Writes bottom only, although the axis is linked: top still reads 4 below. The two sides have
    // to differ here, or a wrong copy while unlinking would go unnoticed.
    fixture.model->assignNumber(Side::bottom, 9);
    fixture.press(fixture.view, fixture.inside(Side::bottom));
    EXPECT_FALSE(fixture.model->linkVertical()) << "tapping a linked axis only switches it off";
    EXPECT_EQ(fixture.model->top(), 4);

    fixture.press(fixture.view, fixture.inside(Side::left));
    EXPECT_TRUE(fixture.model->linkHorizontal());
}

TEST(SpacingView, ModesIconAndDisabledState)
{
    ViewFixture fixture;
    const QPalette palette = fixture.view.palette();
    EXPECT_FALSE(fixture.view.numberField(Side::top)->isVisibleTo(&fixture.view)) << "theme mode shows pop-ups";
    EXPECT_TRUE(fixture.view.popup(Side::top)->isVisibleTo(&fixture.view));
    EXPECT_EQ(fixture.view.iconColor(), TNZelvoExtensionsUI::accentColor(palette));

    fixture.model->assignSpacingId(Side::left, "lg");
    // The model starts in theme mode, so this tap switches it to custom spacing, where number
    // fields replace the pop-ups and the icon loses its accent colour.
    fixture.press(fixture.view, fixture.view.iconRect().center());
    EXPECT_TRUE(fixture.model->useCustomSpacing());
    EXPECT_TRUE(fixture.view.numberField(Side::top)->isVisibleTo(&fixture.view));
    EXPECT_EQ(fixture.view.iconColor(), TNZelvoExtensionsUI::secondaryLabelColor(palette));
    EXPECT_EQ(fixture.edits.back().value.leftSpacingId, "lg") << "switching the mode keeps the ids";

    fixture.model->assignLinkVertical(true);
    fixture.model->setEnabled(false);
    // Drops whatever the setup published, so that the empty list further down speaks only for the
    // three presses.
    fixture.edits.clear();
    EXPECT_FALSE(fixture.view.isEnabled());
    EXPECT_EQ(fixture.view.iconColor(), TNZelvoExtensionsUI::tertiaryLabelColor(palette));
    EXPECT_EQ(fixture.view.linkColor(true), TNZelvoExtensionsUI::tertiaryLabelColor(palette));
    EXPECT_NE(fixture.view.numberField(Side::top)->backgroundColor(), TNZelvoExtensionsUI::accentColor(palette))
        << "a linked number field loses its accent when disabled";
    EXPECT_EQ(fixture.view.popup(Side::top)->backgroundColor(), TNZelvoExtensionsUI::accentColor(palette))
        << "a linked pop-up keeps it";
    fixture.press(fixture.view, fixture.inside(Side::left));
    fixture.press(fixture.view, fixture.view.iconRect().center());
    // An enabled field would publish a committed edit even for a press that changes nothing, so
    // the empty list is a real check although the value stays the same.
    fixture.press(*fixture.view.numberField(Side::top), QPointF(35, 9));
    EXPECT_TRUE(fixture.edits.empty()) << "disabled: nothing reacts";
    EXPECT_FALSE(fixture.model->linkHorizontal());
}

TEST(SpacingView, DragIsOneUndoStepAndLinkedSidesFollow)
{
    ViewFixture fixture;
    fixture.model->setUseCustomSpacing(true);
    // Linking does not align numbers assigned directly, so top and bottom are each set to 10.
    fixture.model->assignLinkVertical(true);
    fixture.model->assignNumber(Side::top, 10);
    fixture.model->assignNumber(Side::bottom, 10);
    fixture.edits.clear();

    auto* top = fixture.view.numberField(Side::top);
    auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, top->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(top, &event);
    };
    send(QEvent::MouseButtonPress, { 35, 9 });
    // Twenty moves of one pixel bring two steps of 5, from 10 to 15 and then to 20. The start
    // value is already a multiple of 5, so the press adds no edit of its own.
    for (int x = 36; x <= 55; ++x)
        send(QEvent::MouseMove, { double(x), 9 });
    send(QEvent::MouseButtonRelease, { 55, 9 });

    EXPECT_EQ(fixture.model->top(), 20);
    EXPECT_EQ(fixture.model->bottom(), 20) << "the linked side follows";
    EXPECT_EQ(fixture.view.numberField(Side::bottom)->value(), 20);
    ASSERT_EQ(fixture.edits.size(), 5u) << "two steps, each published twice, and the end";
    // The four edits before the last one must stay in the changing phase. Only the release
    // commits, which is what makes the whole drag a single undo step.
    for (std::size_t i = 0; i + 1 < fixture.edits.size(); ++i)
        EXPECT_EQ(fixture.edits[i].phase, EditPhase::changing);
    EXPECT_EQ(fixture.edits.back().phase, EditPhase::committed);

    fixture.edits.clear();
    send(QEvent::MouseButtonPress, { 35, 9 });
    send(QEvent::MouseButtonRelease, { 35, 9 });
    ASSERT_EQ(fixture.edits.size(), 1u) << "a press that changes nothing still closes its drag";
    EXPECT_EQ(fixture.edits[0].phase, EditPhase::committed);
}
