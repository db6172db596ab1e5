#pragma once

#include <filesystem>
#include <string_view>

namespace TNZelvoExtensions {

/// Makes `base` (mode 0700) and the folder `name` inside it when missing, and gives the latter. Throws
/// std::filesystem::filesystem_error when either cannot be made, is no real folder (a link, a file), is
/// owned by another user, or when `base` is open to other users.
std::filesystem::path makePrivateFolder(const std::filesystem::path& base, std::string_view name);

}
