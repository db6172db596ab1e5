// Markdown to HTML on arbitrary bytes: never fails, never crashes, whatever the nesting; the transformer
// runs once per link and image (autolinks have no bracket but count below the total of "<" too).
#include "TNZelvoExtensions/MarkdownParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t calls = 0;
    std::string html = TNZelvoExtensions::MarkdownParser::exportHTML(text, [&](const std::string& url) {
        ++calls;
        return url + "\"&<>";
    });
    // One call per link, image or autolink at most.
    if (calls > static_cast<std::size_t>(std::count(text.begin(), text.end(), '[') + std::count(text.begin(), text.end(), '<')))
        __builtin_trap();
    return 0;
}
