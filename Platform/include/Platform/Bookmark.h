#pragma once

#include "Platform/Data.h"
#include "Platform/URL.h"

#include <cstdint>
#include <optional>
#include <span>

namespace Platform {

/// Bookmark bytes stand for the platform's security-scoped bookmarks: they remember a file's path and
/// its identity (device and inode), so that a later resolution finds the same file again, or reports
/// it gone or replaced. The bytes are opaque to callers (a small JSON object).
struct ResolvedBookmark {
    URL url;
    /// Something other than the remembered file now lives at the path: make a new bookmark.
    bool isStale = false;
};

/// A bookmark of a file or folder that exists now; absent for a URL that is no file URL or names nothing.
std::optional<Data> bookmarkData(const URL& url);

/// Absent when the bytes are no bookmark or nothing exists at the remembered path any more.
std::optional<ResolvedBookmark> resolveBookmark(std::span<const std::uint8_t> bookmark);

}
