/*
 * Checks applyCalcOperator with tables of a left operand, an operator, a right operand and the
 * expected value. Each table goes row by row through check, which applies the operator and
 * compares the result. The tables cover arithmetic in single precision, truth values and
 * comparisons, and shifts by amounts of any size or sign. NaN results are tested outside the
 * tables, because NaN does not compare equal to itself.
 */
#include "TNZelvoIL/Calculation.h"

#include "TNZelvoIL/CalcOperator.h"
#include "TNZelvoIL/TNSegmentValue.h"

#include <cmath>
#include "SegmentValuePrinter.h"

#include <gtest/gtest.h>
#include <limits>

using namespace TNZelvoIL;

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

struct Row {
    const char* description;
    TNSegmentValue left;
    CalcOperator op;
    TNSegmentValue right;
    TNSegmentValue expected; // kind and content
};

// The trace puts the row's description into a failure message, and EXPECT rather than ASSERT lets
// the remaining rows still run.
void check(const Row& row)
{
    SCOPED_TRACE(row.description);
    TNSegmentValue result = applyCalcOperator(row.left, row.right, row.op);
    EXPECT_EQ(result, row.expected) << "got " << result.stringValue();
}

}

TEST(CalcOperator, Arithmetic)
{
    // Operands become floats before the operation. 16777217 is 2^24 + 1, which a float cannot
    // hold, so it rounds to 16777216 even when 0 is added.
    const Row rows[] {
        { "1 + 2 is the float 3", 1, CalcOperator::plus, 2, 3.0f },
        { "7 / 2", 7, CalcOperator::divide, 2, 3.5f },
        { "single precision: 16777217 + 0", 16777217, CalcOperator::plus, 0, 16777216.0f },
        { "single precision: 0.1 + 0.2", "0.1", CalcOperator::plus, "0.2", 0.3f },
        { "true + true", true, CalcOperator::plus, true, 2.0f },
        { "text operands read as numbers", "2.5", CalcOperator::multiply, "4", 10.0f },
        { "text that is no number reads as 0", "abc", CalcOperator::minus, 1, -1.0f },
        { "1 / 0", 1, CalcOperator::divide, 0, infinity },
        { "-1 / 0", -1, CalcOperator::divide, 0, -infinity },
        { "a date reads as 0", Platform::Date { 5 }, CalcOperator::plus, 1, 1.0f },
    };
    for (const auto& row : rows)
        check(row);

    TNSegmentValue nan = applyCalcOperator(0, 0, CalcOperator::divide);
    // An ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(nan.as<float>());
    EXPECT_TRUE(std::isnan(*nan.as<float>()));
    // With NaN on either side all four orderings are false, so >= cannot be computed as the
    // negation of <.
    for (CalcOperator op : { CalcOperator::lessThan, CalcOperator::greaterThan, CalcOperator::lessThanOrEqual, CalcOperator::greaterThanOrEqual }) {
        EXPECT_EQ(applyCalcOperator(nan, 1, op), TNSegmentValue(false));
        EXPECT_EQ(applyCalcOperator(1, nan, op), TNSegmentValue(false));
    }
}

TEST(CalcOperator, LogicAndComparison)
{
    // Equality is not symmetric: the left operand's kind decides how the right one is read.
    // Integer 1 equals abc, but abc compared with 1 is a comparison of texts and fails. In the
    // last row both sides round to 16777216, so neither is greater.
    const Row rows[] {
        { "&& gives a truth value, not an operand", "a", CalcOperator::and_, 5, true },
        { "&& with a false left", 0, CalcOperator::and_, "x", false },
        { "|| gives a truth value", "", CalcOperator::or_, "b", true },
        { "|| with both false", -1, CalcOperator::or_, "", false },
        { "== decided by the left kind: integer 1 against text 1", 1, CalcOperator::equal, "1", true },
        { "== integer 1 against text abc (its integer view is 1)", 1, CalcOperator::equal, "abc", true },
        { "== text abc against integer 1", "abc", CalcOperator::equal, 1, false },
        { "!= negates", "abc", CalcOperator::notEqual, 1, true },
        { "< on floats", 1, CalcOperator::lessThan, 1.5f, true },
        { "> on floats", 2, CalcOperator::greaterThan, 2, false },
        { "<= equal", "3", CalcOperator::lessThanOrEqual, 3, true },
        { ">= equal", 3, CalcOperator::greaterThanOrEqual, 3.0f, true },
        { "ordering rounds through single precision", 16777217, CalcOperator::greaterThan, 16777216, false },
    };
    for (const auto& row : rows)
        check(row);
}

TEST(CalcOperator, Shifts)
{
    // Results are those of a shift without a width limit, where C++ leaves amounts of 64 and more
    // undefined. A negative amount reverses the direction: 8 >> -2 is 8 << 2 = 32, and -5 << -64
    // is -5 >> 64, which leaves only sign bits, -1. INT64_MIN has no positive counterpart, so an
    // implementation cannot simply negate the amount. In the float row 6.9 is cut to 6, and 6 >> 1
    // = 3.
    const Row rows[] {
        { "1 << 63", 1, CalcOperator::shiftLeft, 63, INT64_MIN },
        { "1 << 64", 1, CalcOperator::shiftLeft, 64, 0 },
        { "3 << 1000", 3, CalcOperator::shiftLeft, 1000, 0 },
        { "-8 >> 1 keeps the sign", -8, CalcOperator::shiftRight, 1, -4 },
        { "-8 >> 200 is the sign fill", -8, CalcOperator::shiftRight, 200, -1 },
        { "8 >> 200", 8, CalcOperator::shiftRight, 200, 0 },
        { "8 >> -2 shifts left", 8, CalcOperator::shiftRight, -2, 32 },
        { "8 << -2 shifts right", 8, CalcOperator::shiftLeft, -2, 2 },
        { "5 << -64", 5, CalcOperator::shiftLeft, -64, 0 },
        { "-5 << -64", -5, CalcOperator::shiftLeft, -64, -1 },
        { "-5 >> -64", -5, CalcOperator::shiftRight, -64, 0 },
        { "-1 << 1 on a negative number", -1, CalcOperator::shiftLeft, 1, -2 },
        { "amount INT64_MIN", 1, CalcOperator::shiftLeft, INT64_MIN, 0 },
        { "amount INT64_MIN to the right", 1, CalcOperator::shiftRight, INT64_MIN, 0 },
        { "float operands are cut to integers", 6.9f, CalcOperator::shiftRight, "1", 3 },
        { "a NaN amount reads as 0", 6, CalcOperator::shiftLeft, std::numeric_limits<float>::quiet_NaN(), 6 },
    };
    for (const auto& row : rows)
        check(row);
}
