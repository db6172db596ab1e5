#pragma once

#include "Platform/JSONCoding.h"

#include <string>

namespace Platform {

/// The compact text serializeJSON writes for a document with sorted members once it is converted to JSON (the
/// members keep that order), without making the converted copy. Throws EncodingError when a string is not UTF-8.
std::string serializeSortedJSON(const nlohmann::json& value);

}
