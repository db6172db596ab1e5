#pragma once

#include "TNZelvoIL/TNSegmentValue.h"

#include <ostream>

namespace TNZelvoIL {

// Failure messages show the kind and text instead of the bytes.
inline void PrintTo(const TNSegmentValue& value, std::ostream* out)
{
    static constexpr const char* kinds[] { "bool", "int", "float", "string", "date", "color" };
    *out << kinds[value.storage().index()] << " " << value.stringValue();
}

}
