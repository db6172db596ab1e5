#pragma once

#include "Platform/JSONCoding.h"

#include <optional>
#include <string_view>

namespace Platform::detail {

/// Reads well-formed JSON text into the tree nlohmann's parser builds for it (integers as signed when
/// negative and unsigned otherwise, members in text order, repeated keys folded by `foldRepeatedKeys`).
/// Absent for anything it does not read: every error, a byte-order mark, a number out of range, nesting
/// deeper than `maximumDepth`. The caller then hands the text to nlohmann's parser, whose verdict and
/// messages stand, so this reader never has to match them.
std::optional<JSON> readJSONQuickly(std::string_view text, std::size_t maximumDepth);

/// Repeated keys of one object keep the first one's place and the last one's value.
void foldRepeatedKeys(JSON::object_t& members);

}
