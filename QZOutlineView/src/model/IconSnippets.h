#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace QZOutlineView {

/// A byte range of a text.
struct SnippetRange {
    std::size_t begin;
    std::size_t end;
    friend bool operator==(const SnippetRange&, const SnippetRange&) = default;
};

/// The matches of the expression "<(.*?)</(.*?)>" with "." stopping at line terminators (LF, VT, FF, CR,
/// U+0085, U+2028, U+2029), found left to right without overlap, in one pass over the UTF-8 text: the lazy
/// expression's backtracking is quadratic on a long line of "<" without "</".
std::vector<SnippetRange> iconSnippetRanges(std::string_view text);

}
