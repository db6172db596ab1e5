#pragma once

#include "TNZelvoIL/Forward.h"

namespace TNZelvoIL {

/// Combines two segment values with a calculation operator. Never fails.
///
/// Arithmetic and ordering work on the operands' single-precision views, also for integers (so
/// 16777217 + 0 is 16777216), and give a float or a truth value; IEEE rules hold (1 / 0 is infinity,
/// every ordering with NaN is false). && and || read the right operand only when needed and give a
/// truth value. == and != are decided by the left operand's kind. Shifts work on the 64-bit integer
/// views: a negative amount shifts the other way, and amounts of 64 or more give 0 or the sign fill.
TNSegmentValue applyCalcOperator(const TNSegmentValue& left, const TNSegmentValue& right, CalcOperator op);

}
