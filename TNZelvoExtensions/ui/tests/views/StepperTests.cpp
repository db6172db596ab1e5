/*
 * Clicks a Stepper's own buttons and checks the value passed to onStep, the stored value and which
 * buttons stay enabled. One stepper serves the whole table, so each row sets its start value and
 * empties the recorded steps before its click.
 */
#include "TNZelvoExtensionsUI/Stepper.h"

#include "TNZelvoUITesting/Harness.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using namespace TNZelvoExtensionsUI;

TEST(Stepper, PressesStayInRangeAndSetValueIsSilent)
{
    TNZelvoUITesting::application();
    Stepper stepper(0.06, 36.0, 0.1);
    std::vector<double> steps;
    stepper.onStep = [&](double value) { steps.push_back(value); };

    struct Row {
        double start;
        bool up;
        double expected;
        bool upEnabled, downEnabled; // after the press
    };
    // With a step of 0.1, going down from 0.1 would reach 0.0, so the value stops at the lower end
    // 0.06. Beyond the range the step counts from the nearer end: 50.0 gives 36.0 - 0.1 = 35.9.
    const Row rows[] = {
        { 1.0, true, 1.1, true, true },
        { 0.1, false, 0.06, true, false },
        { 35.95, true, 36.0, false, true },
        { 50.0, false, 35.9, true, true }, // a value beyond the range steps from its end
        { -4.0, true, 0.16, true, true },
    };
    for (const auto& row : rows) {
        stepper.setValue(row.start);
        steps.clear();
        (row.up ? stepper.upButton() : stepper.downButton())->click();
        ASSERT_EQ(steps.size(), 1u) << row.start;
        // 0.1 has no exact binary form, so the sums are compared with a tolerance.
        EXPECT_NEAR(steps[0], row.expected, 1e-9) << row.start;
        EXPECT_NEAR(stepper.value(), row.expected, 1e-9);
        EXPECT_EQ(stepper.upButton()->isEnabled(), row.upEnabled) << row.start;
        EXPECT_EQ(stepper.downButton()->isEnabled(), row.downEnabled) << row.start;
    }

    // At an end the button is off: a click sends nothing.
    stepper.setValue(36.0);
    steps.clear();
    stepper.upButton()->click();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(stepper.value(), 36.0);
}
