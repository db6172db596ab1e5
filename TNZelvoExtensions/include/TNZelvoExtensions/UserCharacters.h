#pragma once

#include <cstddef>
#include <string_view>

// User-perceived characters (extended grapheme clusters) over UTF-8 text, with fast answers for ASCII.
namespace TNZelvoExtensions {

/// True when the ASCII text at `pos` (`length` bytes) stands as whole characters at both ends: no
/// combining mark, joiner or spacing mark follows it and no prepend mark precedes it. (Its inner bytes
/// are ASCII followed by ASCII, which never join.)
bool isWholeASCIIAt(std::string_view text, std::size_t pos, std::size_t length = 1);

/// The number of user-perceived characters; CR LF counts as one.
std::size_t characterCount(std::string_view text);

}
