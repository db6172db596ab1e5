#pragma once

#include <filesystem>
#include <string>

namespace TNCodeEditor {

/// The library's resource folder (Platform::resourceFolder). Throws CodeEditorError when it cannot be found.
std::filesystem::path resourceFolder();

/// The whole file, checked to be UTF-8. Throws CodeEditorError naming the file when it cannot be read or is
/// not valid UTF-8.
std::string readUTF8File(const std::filesystem::path& file);

}
