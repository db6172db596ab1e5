// HTML to Markdown and the CMS source stripping on arbitrary bytes.
#include "TNSlate/HTMLToMarkdown.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view html(reinterpret_cast<const char*>(data), size);
    TNSlate::HTMLToMarkdown::convert(html);
    TNSlate::HTMLToMarkdown::convertOmittingCMSSource(html);
    return 0;
}
