#pragma once

#include "Platform/JSONCoding.h"

#include <string>
#include <string_view>

namespace Platform::detail {

/// Appends the compact text nlohmann's writer gives for `value` (same escapes, same number forms).
/// False for anything it does not write (a string that is not UTF-8, binary values), with `text` then
/// partly written: the caller cuts it back and hands the value to nlohmann's writer, whose error stands.
bool writeJSONQuickly(const JSON& value, std::string& text);
/// The same for a document with sorted members, in that order.
bool writeJSONQuickly(const nlohmann::json& value, std::string& text);
/// The same for one string.
bool writeJSONStringQuickly(std::string_view value, std::string& text);
/// The same for nlohmann's pretty text (two-space steps), for a value that starts on a line indented by
/// `indent` spaces.
bool writeJSONQuicklyPretty(const JSON& value, std::string& text, unsigned indent);

}
