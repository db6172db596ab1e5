#pragma once

// Finding a package entry by a name that a record or the format gives: the exact name, else a name that is
// canonically equivalent (a folder written in NFD and listed in NFC). Among several equivalent names the
// exact spelling wins, else the least in byte order. A name that is no single path component ("", ".",
// "..", one holding "/" or NUL) finds nothing; entries are looked up, never joined into paths, and links are
// returned as links (never followed).

#include "Platform/Data.h"

#include <memory>
#include <string>
#include <string_view>

namespace Platform {
class FileWrapper;
}

namespace TNProjectConverter::TN8Project {

/// The child of a directory wrapper, or null (also when `folder` is no directory). Safe to call from several
/// threads on one tree that nothing changes.
std::shared_ptr<Platform::FileWrapper> childNamed(const Platform::FileWrapper& folder, std::string_view name);

/// The contents of the child when it is a regular file, else null.
const Platform::Data* regularFileNamed(const Platform::FileWrapper& folder, std::string_view name);

/// "Pages/About" + "Data" → "Pages/About/Data" (for messages only).
std::string entryPath(std::string_view parent, std::string_view name);

}
