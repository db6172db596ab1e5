#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace Platform {

/// The folder of a library's own resources (its scripts and data files), found by one rule for every
/// library:
///
/// 1. When the environment variable `ZELVO_RESOURCES_<LIBRARY>` (the library name in upper case, e.g.
///    ZELVO_RESOURCES_TNZELVOILTRANSPILER) is set and not empty, its value. Tests use it to point a
///    library at fixture files.
/// 2. Otherwise `<folder of the library's binary>/../share/<library>`: the library's binary is the
///    shared object that contains `anchor` (any function or object defined in it). The build puts each
///    library in <build>/lib and copies its resources/ folder to <build>/share/<library>, so a built tree
///    and an installed one (<prefix>/lib, <prefix>/share) look alike.
///
/// Absent when the binary holding `anchor` cannot be determined. The folder is not checked for existence:
/// reading a missing resource fails where it is read.
std::optional<std::filesystem::path> resourceFolder(std::string_view library, const void* anchor);

}
