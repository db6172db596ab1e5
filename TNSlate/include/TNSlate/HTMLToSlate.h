#pragma once

#include "TNSlate/Forward.h"

#include <string_view>

namespace TNSlate {

/// Converts pasted or imported HTML into a rich-text document of paragraphs, headings, block quotes, code
/// blocks and flat lists, with bold, italic, underline, code and link marks.
class HTMLToSlate {
public:
    HTMLToSlate() = delete;

    /// The document (a JSON array of blocks). Never fails: input without content gives an empty array.
    static SlateDocument convert(std::string_view html);
};

}
