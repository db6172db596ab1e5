#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace QZDroplex {

/// The name rule of the score form, counted in user-perceived characters (grapheme clusters), never bytes.
namespace PlayerName {

inline constexpr std::size_t minimumLength = 3;
inline constexpr std::size_t maximumLength = 20;

/// Grapheme clusters of UTF-8 `name` (ill-formed bytes count as replacement characters).
std::size_t length(std::string_view name);
/// The first `maximumLength` characters of `name`; `name` itself when it is not longer.
std::string limited(std::string_view name);
/// At least `minimumLength` characters; spaces count, nothing is trimmed.
bool canSubmit(std::string_view name);

}

}
