// The HTML renderer on arbitrary JSON documents.
#include "TNSlate/SlateHTML.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // With exceptions off, malformed input gives a discarded value, and the run returns early.
    auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded())
        return 0;
    TNSlate::SlateHTML::Theme theme;
    // Theme values contain characters special to HTML, so they reach the renderer too.
    theme.color = { { "a", "\"<" } };
    theme.pagePaths = { { "p", "/x?a&b" } };
    TNSlate::SlateHTML::process(document, theme);
    return 0;
}
