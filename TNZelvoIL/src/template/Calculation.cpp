#include "TNZelvoIL/Calculation.h"

#include "TNZelvoIL/CalcOperator.h"
#include "TNZelvoIL/TNSegmentValue.h"

#include <cstdint>

namespace TNZelvoIL {

namespace {

// C++ leaves shifts by negative amounts or by the width or more undefined, and left shifts of negative
// numbers only became defined in C++20: work on the unsigned bits and spell every case out.
std::int64_t shiftedLeft(std::int64_t value, std::uint64_t amount)
{
    if (amount >= 64)
        return 0;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << amount);
}

std::int64_t shiftedRight(std::int64_t value, std::uint64_t amount)
{
    if (amount >= 64)
        return value < 0 ? -1 : 0;
    return value >> amount; // arithmetic shift: defined for negative values since C++20
}

// The magnitude of a negative amount without overflowing at INT64_MIN.
std::uint64_t magnitude(std::int64_t amount)
{
    return amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
}

std::int64_t shiftLeft(std::int64_t value, std::int64_t amount)
{
    return amount >= 0 ? shiftedLeft(value, magnitude(amount)) : shiftedRight(value, magnitude(amount));
}

std::int64_t shiftRight(std::int64_t value, std::int64_t amount)
{
    return amount >= 0 ? shiftedRight(value, magnitude(amount)) : shiftedLeft(value, magnitude(amount));
}

}

TNSegmentValue applyCalcOperator(const TNSegmentValue& left, const TNSegmentValue& right, CalcOperator op)
{
    switch (op) {
    case CalcOperator::plus:
        return left.floatValue() + right.floatValue();
    case CalcOperator::minus:
        return left.floatValue() - right.floatValue();
    case CalcOperator::multiply:
        return left.floatValue() * right.floatValue();
    case CalcOperator::divide:
        return left.floatValue() / right.floatValue();
    case CalcOperator::and_:
        return left.boolValue() && right.boolValue();
    case CalcOperator::or_:
        return left.boolValue() || right.boolValue();
    case CalcOperator::shiftLeft:
        return shiftLeft(left.intValue(), right.intValue());
    case CalcOperator::shiftRight:
        return shiftRight(left.intValue(), right.intValue());
    case CalcOperator::equal:
        return left.isEqual(right);
    case CalcOperator::notEqual:
        return !left.isEqual(right);
    case CalcOperator::lessThan:
        return left.floatValue() < right.floatValue();
    case CalcOperator::greaterThan:
        return left.floatValue() > right.floatValue();
    case CalcOperator::lessThanOrEqual:
        return left.floatValue() <= right.floatValue();
    case CalcOperator::greaterThanOrEqual:
        return left.floatValue() >= right.floatValue();
    }
    return false;
}

}
