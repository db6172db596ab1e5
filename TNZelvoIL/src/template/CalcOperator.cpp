/*
 * Maps calculation operators to their template spelling and back, and plugs that mapping into JSON
 * coding. One table serves both directions, so decode and encode can't disagree about a spelling.
 */
#include "TNZelvoIL/CalcOperator.h"

#include <Platform/JSONCoding.h>

#include <utility>

namespace TNZelvoIL {

namespace {

// Each operator needs one row here: without it rawValue() gives empty text and decoding rejects
// its spelling.
constexpr std::pair<CalcOperator, std::string_view> operatorNames[] {
    { CalcOperator::plus, "+" },
    { CalcOperator::minus, "-" },
    { CalcOperator::multiply, "*" },
    { CalcOperator::divide, "/" },
    { CalcOperator::and_, "&&" },
    { CalcOperator::or_, "||" },
    { CalcOperator::shiftLeft, "<<" },
    { CalcOperator::shiftRight, ">>" },
    { CalcOperator::equal, "==" },
    { CalcOperator::notEqual, "!=" },
    { CalcOperator::lessThan, "<" },
    { CalcOperator::greaterThan, ">" },
    { CalcOperator::lessThanOrEqual, "<=" },
    { CalcOperator::greaterThanOrEqual, ">=" },
};

}

std::string_view rawValue(CalcOperator op)
{
    for (const auto& [candidate, name] : operatorNames) {
        if (candidate == op)
            return name;
    }
    return {};
}

// The whole text must match, so "<" never stands for "<=" and " +" with a space gives nullopt.
std::optional<CalcOperator> calcOperatorFromRawValue(std::string_view text)
{
    for (const auto& [op, name] : operatorNames) {
        if (name == text)
            return op;
    }
    return std::nullopt;
}

}

TNZelvoIL::CalcOperator Platform::Coding<TNZelvoIL::CalcOperator>::decode(const Decoder& decoder)
{
    std::string text = decoder.decode<std::string>();
    if (auto op = TNZelvoIL::calcOperatorFromRawValue(text))
        return *op;
    // Unknown text is an error for the decoder's caller, not a default operator.
    throw decoder.dataCorrupted("Cannot initialize CalcOperator from invalid String value " + text);
}

void Platform::Coding<TNZelvoIL::CalcOperator>::encode(Encoder& encoder, TNZelvoIL::CalcOperator op)
{
    encoder.encode(TNZelvoIL::rawValue(op));
}
