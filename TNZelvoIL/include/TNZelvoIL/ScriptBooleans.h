#pragma once

namespace TNZelvoIL {

// The script bridge's true and false. The script engine's own booleans arrive as generic numbers, which
// convert to integers; a hook script that sets a property to one of these markers stores a boolean.

struct TrueValue {
    friend bool operator==(TrueValue, TrueValue) { return true; }
};

struct FalseValue {
    friend bool operator==(FalseValue, FalseValue) { return true; }
};

}
