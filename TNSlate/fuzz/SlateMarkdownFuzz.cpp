// Markdown to rich text and the Markdown detector on arbitrary bytes: the document must be an array that
// survives JSON encoding.
#include "TNSlate/MarkdownDetector.h"
#include "TNSlate/MarkdownToSlate.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view markdown(reinterpret_cast<const char*>(data), size);
    TNSlate::MarkdownDetector::looksLikeMarkdown(markdown);
    auto document = TNSlate::MarkdownToSlate::convert(markdown);
    if (!document.is_array())
        std::abort();
    if (nlohmann::json::parse(document.dump()) != document)
        std::abort();
    return 0;
}
