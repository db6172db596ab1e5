#pragma once

// New identifiers of the converted project, from one replaceable source so that tests can make exact
// expected files.

#include <functional>
#include <string>
#include <string_view>

namespace TNProjectConverter {

/// The plain 36-character upper-case UUID text of pages, resources, components and destinations.
std::string newIdentifier();
/// An element node's or page data's identifier: "tn" followed by a UUID text whose "-" and "." became "_".
std::string newNodeIdentifier();

/// Replaces the UUID texts both functions draw from (null: random UUIDs again). For tests; not thread-safe
/// against concurrent conversions.
void setIdentifierSource(std::function<std::string()> source);

/// True when `identifier` can name a file inside a package folder: one path component of 1 to 128 bytes,
/// not "." or "..", without "/", "\", NUL or control characters.
bool isSafeFileNameComponent(std::string_view identifier);

}
