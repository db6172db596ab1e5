#pragma once

#include <Platform/Data.h>

#include <string>

namespace TNZelvoExtensions {

/// The whole content of the file at `path`. Throws std::system_error (naming the path) when it cannot be read.
Platform::Data readFileContents(const std::string& path);

/// The rest of the content of the file open for reading at `descriptor` (left open), `path` naming it in errors.
Platform::Data readFileContents(int descriptor, const std::string& path);

}
