#pragma once

#include "TNElement/DevPathError.h"

#include <Platform/Data.h>

#include <filesystem>
#include <string_view>

// Writes into a source pack folder: confined to their folder, and never leaving a half-written file.
namespace TNElement::Dev {

/// `folder` / `name`, where `name` must be one path component and the result must not resolve (links
/// included) outside `folder`. Throws DevPathError.
std::filesystem::path confinedName(const std::filesystem::path& folder, std::string_view name);
/// `folder` / `path`, where `path` may name sub-folders but is relative, holds no "..", and does not
/// resolve (links included) outside `folder`. Throws DevPathError.
std::filesystem::path confinedPath(const std::filesystem::path& folder, std::string_view path);
/// Throws DevPathError (outside) naming `path` when `path` resolves outside `root`.
void checkWithin(const std::filesystem::path& path, const std::filesystem::path& root, std::string_view given);

/// Writes the bytes beside `target` under a hidden temporary name and renames them over it. Throws
/// std::filesystem::filesystem_error; the temporary file is removed then and `target` is as it was.
void replaceFile(const std::filesystem::path& target, const Platform::Data& bytes);

/// A test seam: when set, called with each target before it is written; what it throws fails the write.
using WriteHook = void (*)(const std::filesystem::path& target);
void setWriteHookForTesting(WriteHook hook);
void runWriteHook(const std::filesystem::path& target);

}
