#pragma once

// The class text shared by the border width and radius values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoExtensions::BorderClasses {

/// "<utility>-[Npx]" in custom mode, else the utility and the name joined by "-" (the bare utility for an
/// empty name).
std::string entry(std::string_view utility, bool custom, std::int64_t pixels, std::string_view name);

/// Every entry as prefix + format with "{{value}}" replaced by it, joined by single blanks.
std::string join(const std::array<std::string, 4>& entries, std::string_view prefix, const std::optional<std::string>& format);

}
