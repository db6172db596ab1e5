#pragma once

#include "Platform/Data.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Platform {

/// Standard Base64 (RFC 4648 alphabet with "+" and "/"), padded with "=", no line breaks.
std::string base64Encoded(std::span<const std::uint8_t> bytes);

/// Reads padded standard Base64. Absent for any other character (white space included), a length that
/// is not a multiple of four, or misplaced padding.
std::optional<Data> base64Decoded(std::string_view text);

}
