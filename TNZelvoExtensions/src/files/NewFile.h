#pragma once

#include <Platform/Data.h>

#include <filesystem>
#include <sys/types.h>

namespace TNZelvoExtensions {

/// Writes `bytes` to a file that must not exist yet, with exactly `mode` (the umask does not narrow it).
/// False on any failure, and then no partial file is left behind.
bool writeNewFile(const std::filesystem::path& path, const Platform::Data& bytes, mode_t mode);

}
