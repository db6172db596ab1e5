#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The library's script resources and the console line its scripts write.
namespace TNTailwind {

/// The library's resource folder (Platform::resourceFolder of "TNTailwind"). Throws std::logic_error when
/// the library's own binary cannot be found, a packaging fault.
std::filesystem::path resourceFolder();

std::filesystem::path tailwindProcessorScriptURL();
std::filesystem::path tailwindProcessorV4ScriptURL();
/// The colour-scale script of the theme's colour strips.
std::filesystem::path colorProcessorScriptURL();

/// Writes what a script gave its console: the current timestamp, a space and `message`, as one line.
void writeConsoleLine(std::string_view message);

/// The file's text; absent when it cannot be read.
std::optional<std::string> readTextFile(const std::filesystem::path& file);

namespace Tailwind {

/// The release of the bundled version 4 script: the "version" text of the resource
/// "tailwind-v4-version.json", read at every call. Absent when the file is missing or unreadable, is not
/// a JSON object, or has no "version" text.
std::optional<std::string> v4Version();

}

}
