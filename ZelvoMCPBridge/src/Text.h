#pragma once

#include <string_view>

namespace ZelvoMCPBridge {

/// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUTF8(std::string_view bytes);

/// Removes white space and line ends (tab, line feed, vertical tab, form feed, carriage return, space,
/// NEL, no-break space and the other Unicode space separators, line and paragraph separators) from both
/// ends. The text must be valid UTF-8.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

} // namespace ZelvoMCPBridge
