#pragma once

#include "Platform/URL.h"

#include <memory>

namespace Platform {
class FileWrapper;
}

// Where the library's resources are: "iconMap.json" and the Font Awesome 4.7.0 distribution (css/, fonts/)
// in "fontAwesome/Font-Awesome-4.7.0" of the library's resource folder. Every accessor computes its answer
// on each call; appending path components never touches the file system.
namespace TNZelvoFontAwesome {

/// The library's resource folder (Platform::resourceFolder). Throws std::runtime_error when the library's
/// binary cannot be found.
Platform::URL resources();
/// `url` with "fontAwesome" appended.
Platform::URL fontAwesome(const Platform::URL& url);
/// `url` with "Font-Awesome-4.7.0" appended.
Platform::URL fontAwesome_v4_7_0(const Platform::URL& url);
/// `url` with "iconMap.json" appended.
Platform::URL iconMap(const Platform::URL& url);
/// resources(), "fontAwesome", "Font-Awesome-4.7.0".
Platform::URL fontAwesomeDir_v4_7_0();
/// resources(), "iconMap.json".
Platform::URL iconMapURL();

/// The icon map file, read whole; null (after one error line naming it) when it cannot be read.
std::shared_ptr<Platform::FileWrapper> iconMapFileWrapper();
/// The Font Awesome 4.7.0 folder, read whole; its children are what a site publishes as the built-in
/// library "fontawesome". Null (after one error line naming it) when it cannot be read.
std::shared_ptr<Platform::FileWrapper> fontAwesomeFileWrapper_v4_7_0();

}
