#pragma once

#include <string_view>

namespace ZelvoMCPBridge {

/// Deepest nesting of objects and arrays the bridge parses. The JSON library parses and serialises
/// recursively, so a message nested many thousands deep would overflow the stack; real MCP messages
/// nest a few dozen levels at most.
constexpr int maximumJSONDepth = 512;

/// True when the JSON text opens more than `depth` objects or arrays inside one another (brackets
/// inside strings do not count). Cheap enough to run before every parse.
bool isNestedDeeperThan(std::string_view json, int depth);

} // namespace ZelvoMCPBridge
