#pragma once

#include <Platform/Forward.h>

#include <optional>
#include <string_view>

namespace TNZelvoIL {

/// The operator of a calculation segment; JSON: its raw value ("+", "&&", "<=", ...).
/// `and_` and `or_` carry a trailing underscore: the plain words are reserved in C++.
enum class CalcOperator {
    plus,
    minus,
    multiply,
    divide,
    and_,
    or_,
    shiftLeft,
    shiftRight,
    equal,
    notEqual,
    lessThan,
    greaterThan,
    lessThanOrEqual,
    greaterThanOrEqual,
};

std::string_view rawValue(CalcOperator);
/// Exact match of one of the fourteen raw values.
std::optional<CalcOperator> calcOperatorFromRawValue(std::string_view);

}

template <>
struct Platform::Coding<TNZelvoIL::CalcOperator> {
    /// Throws DecodingError (dataCorrupted) for any text but the fourteen raw values.
    static TNZelvoIL::CalcOperator decode(const Decoder&);
    static void encode(Encoder&, TNZelvoIL::CalcOperator);
};
