/*
 * Sends synthetic mouse events to a SpacingNumberField and checks the shown value, the edits it
 * reports and its drag callbacks. A case sets a start value on the Field fixture, plays a press,
 * moves and a release through drag or send, and compares the outcome with worked numbers. Those
 * numbers pin down rounding to multiples of 5, the distance per step, the effect of Shift,
 * saturation at the ends of the 64-bit range, and the cursor and colours.
 */
#include <TNZelvoInspector/view/SpacingNumberField.h>

#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using TNZelvoInspector::SpacingNumberField;

namespace {

// A base class is constructed before the members of the derived one, so the application exists by
// the time Field builds its widget member. Qt requires that order for widgets.
struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

struct Field : ApplicationFirst {
    Field()
    {
        field.resize(70, 18);
        field.valueEdited = [this](std::int64_t value) { edits.push_back(value); };
        field.dragBegan = [this] { ++began; };
        field.dragEnded = [this] { ++ended; };
    }

    void send(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Follows Qt's mouse event convention: a move names no button as its cause but still has
        // the left one held, while a release names the left button and has none held any more.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, field.mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(&field, &event);
    }
    /// Presses at the centre, moves one pixel at a time by (dx, dy), releases unless asked not to.
    void drag(int dx, int dy, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool release = true)
    {
        const QPointF start(35, 9);
        send(QEvent::MouseButtonPress, start, modifiers);
        // The longer axis sets the number of moves, so neither coordinate jumps more than a pixel
        // at a time. With dx and dy both 0 the loop is skipped and only press and release are
        // sent.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, start + QPointF(double(dx) * i / steps, double(dy) * i / steps), modifiers);
        if (release)
            send(QEvent::MouseButtonRelease, start + QPointF(dx, dy), modifiers);
    }

    SpacingNumberField field;
    std::vector<std::int64_t> edits;
    int began = 0;
    int ended = 0;
};

}

TEST(SpacingNumberField, APressRoundsToFive)
{
    struct Row {
        std::int64_t shown;
        std::int64_t plain;
        std::int64_t shifted;
    };
    // The nearest multiple of 5 wins, on both sides of zero: 7 goes to 5, 8 to 10, -3 to -5. The
    // row for 10 expects no edit at all, which also shows that setValue itself is not reported as
    // one.
    const Row rows[] = { { 3, 5, 3 }, { 7, 5, 7 }, { 8, 10, 8 }, { -3, -5, -3 }, { 2, 0, 2 }, { 10, 10, 10 } };
    for (const auto& row : rows) {
        for (bool shift : { false, true }) {
            Field fixture;
            fixture.field.setValue(row.shown);
            fixture.drag(0, 0, shift ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(fixture.field.value(), shift ? row.shifted : row.plain) << row.shown << (shift ? " with Shift" : "");
            EXPECT_EQ(fixture.edits.empty(), fixture.field.value() == row.shown) << "a write only for a change";
            EXPECT_EQ(fixture.began, 1);
            EXPECT_EQ(fixture.ended, 1) << "every press is one whole drag, also when nothing changed";
        }
    }
}

TEST(SpacingNumberField, DragSteps)
{
    struct Row {
        const char* description;
        int dx, dy;
        Qt::KeyboardModifiers modifiers;
        std::int64_t expected;
    };
    // Here t grows by half a pixel per pixel moved right or up and shrinks the same way for left
    // or down, and a step needs more than 4 of it. Left 30 brings t to -15, enough for three
    // steps: 10, 5, 0, -5. Right and down together cancel out.
    const Row rows[] = {
        { "right 10: t reaches 5", 10, 0, Qt::NoModifier, 15 },
        { "right 20: t reaches 10", 20, 0, Qt::NoModifier, 20 },
        { "up 10 equals right 10", 0, -10, Qt::NoModifier, 15 },
        { "right 8: t 4 is not past the threshold", 8, 0, Qt::NoModifier, 10 },
        { "diagonal right and down", 20, 20, Qt::NoModifier, 10 },
        { "left 30 goes below 0", -30, 0, Qt::NoModifier, -5 },
        { "Shift steps by one, unrounded", 20, 0, Qt::ShiftModifier, 12 },
    };
    for (const auto& row : rows) {
        Field fixture;
        fixture.field.setValue(10);
        fixture.drag(row.dx, row.dy, row.modifiers);
        EXPECT_EQ(fixture.field.value(), row.expected) << row.description;
    }

    Field fixture;
    fixture.field.setValue(10);
    fixture.drag(10, 0, Qt::ShiftModifier, false);
    EXPECT_EQ(fixture.field.value(), 11);
    // The pointer has not moved since the last event, so t is unchanged and no step is due. The
    // change from 11 to 10 comes from rounding alone.
    fixture.send(QEvent::MouseMove, QPointF(45, 9), Qt::NoModifier);
    EXPECT_EQ(fixture.field.value(), 10) << "Shift released: the next move rounds";
    fixture.send(QEvent::MouseMove, QPointF(35, 9), Qt::NoModifier);
    EXPECT_EQ(fixture.field.value(), 5) << "turning back steps down";
    fixture.send(QEvent::MouseButtonRelease, QPointF(35, 9));
    EXPECT_EQ(fixture.ended, 1);
    EXPECT_EQ(fixture.began, 1);
}

TEST(SpacingNumberField, ArithmeticSaturates)
{
    constexpr auto high = std::numeric_limits<std::int64_t>::max();
    constexpr auto low = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(SpacingNumberField::saturatingAdd(high, 5), high);
    EXPECT_EQ(SpacingNumberField::saturatingAdd(low, -5), low);
    // The maximum ends in 807, so the nearest multiple of 5 ends in 805. The minimum ends in 808
    // and its nearest multiple, ending in 810, does not fit in 64 bits, so the result is the one
    // towards zero, ending in 805.
    EXPECT_EQ(SpacingNumberField::roundedToMultiple(high, 5), high - 2);
    EXPECT_EQ(SpacingNumberField::roundedToMultiple(low, 5), low + 3) << "rounding away from zero would leave the range";
    EXPECT_EQ(SpacingNumberField::roundedToMultiple(-8, 5), -10);

    Field fixture;
    fixture.field.setValue(high);
    // The press already rounds to high - 2. Adding 5 there saturates at high, which rounds back to
    // high - 2.
    fixture.drag(20, 0);
    EXPECT_EQ(fixture.field.value(), high - 2) << "a step up at the top stays there";
}

TEST(SpacingNumberField, OwnCursorAndDisabledState)
{
    Field fixture;
    fixture.field.show();
    EXPECT_EQ(fixture.field.cursor().shape(), Qt::SizeVerCursor);
    for (int i = 0; i < 10; ++i) {
        fixture.send(QEvent::MouseButtonPress, QPointF(35, 9));
        // x 200 lies far outside the field, which is 70 wide.
        fixture.send(QEvent::MouseMove, QPointF(200, 9));
        fixture.send(QEvent::MouseButtonRelease, QPointF(200, 9));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "drags ending outside leave no cursor behind";
    EXPECT_EQ(fixture.began, 10);
    EXPECT_EQ(fixture.ended, 10);

    fixture.field.setLinked(true);
    EXPECT_EQ(fixture.field.textColor(), QColor(Qt::white));
    const QColor linkedEnabled = fixture.field.backgroundColor();
    fixture.field.setEnabled(false);
    EXPECT_NE(fixture.field.backgroundColor(), linkedEnabled) << "a linked field shows its accent only while enabled";
    EXPECT_NE(fixture.field.textColor(), QColor(Qt::white));
}
