#pragma once

#include <Platform/Data.h>

#include <string>

namespace TNZelvoExtensions {

/// The whole content of the file at `path`. Throws std::system_error (naming the path) when it cannot be read.
Platform::Data readFileContents(const std::string& path);

}
