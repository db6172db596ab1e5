#pragma once

#include "Platform/URL.h"

#include <memory>

namespace Platform {
class FileWrapper;
}

// Where the outline library's own files are: its resource folder (Platform::resourceFolder's rule, library
// "QZOutlineView") and the icon map in it.
namespace QZOutlineView {

/// The library's resource folder. Throws std::runtime_error when the library's binary cannot be found.
Platform::URL resources();
/// `url` with "iconMap.json" appended.
Platform::URL iconMap(const Platform::URL& url);
/// The icon map of the library's resource folder.
Platform::URL iconMapURL();
/// The icon map read whole; null, after one error line through the diagnostics sink, when it cannot be read.
std::shared_ptr<Platform::FileWrapper> iconMapFileWrapper();

}
