// HTML to rich text on arbitrary bytes: the document must encode as JSON and render.
#include "TNSlate/HTMLToSlate.h"
#include "TNSlate/SlateHTML.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view html(reinterpret_cast<const char*>(data), size);
    auto document = TNSlate::HTMLToSlate::convert(html);
    if (!document.is_array())
        std::abort();
    std::string text = document.dump();
    if (nlohmann::json::parse(text) != document)
        std::abort();
    TNSlate::SlateHTML::process(document, {});
    return 0;
}
