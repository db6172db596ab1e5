/*
 * Walks JSON text once with a counter instead of recursion and stops at the first bracket past the
 * limit.
 */
#include "JSONDepth.h"

namespace ZelvoMCPBridge {

bool isNestedDeeperThan(std::string_view json, int depth)
{
    int current = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // With a depth of 2, [[1]] reaches 2 and passes, while [[[ returns at its third
            // bracket.
            if (++current > depth)
                return true;
        } else if (c == '}' || c == ']') {
            --current;
        }
    }
    return false;
}

} // namespace ZelvoMCPBridge
