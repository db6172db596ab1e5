#pragma once

#include <string>
#include <string_view>

namespace TNSlate {

/// Writes HTML pages or fragments as Markdown text. Never fails: empty or content-free HTML gives "".
class HTMLToMarkdown {
public:
    HTMLToMarkdown() = delete;

    static std::string convert(std::string_view html);
    /// The HTML without processing-instruction blocks (an XML declaration stays) and without "{{ }}",
    /// "{% %}" and "{# #}" template tags; an opener that is never closed drops the rest of the text.
    static std::string omitCMSSource(std::string_view html);
    /// convert of omitCMSSource, without the Markdown lines that still show traces of CMS source.
    static std::string convertOmittingCMSSource(std::string_view html);
};

}
