// The link rewriter on arbitrary text with mappings drawn from the input: never crashes, and a result
// always reports at least one replacement.
#include "TNZelvoExtensions/MarkdownLinkRewriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace TNZelvoExtensions::MarkdownLinkRewriter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Layout: up to three mappings as "old\0new\0" pairs, then the text.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<PathMapping> mappings;
    for (int i = 0; i < 3; ++i) {
        auto first = input.find('\0');
        if (first == std::string_view::npos)
            break;
        auto second = input.find('\0', first + 1);
        if (second == std::string_view::npos)
            break;
        mappings.emplace_back(input.substr(0, first), input.substr(first + 1, second - first - 1));
        input.remove_prefix(second + 1);
    }
    if (mappings.empty())
        mappings.emplace_back("/blog", "/news");
    static const std::optional<Platform::URL> site = Platform::URL::parse("https://example.com/");
    auto result = rewrite(input, mappings, site);
    if (result && result->replacementCount < 1)
        __builtin_trap();
    rewriteDestination(input.substr(0, 200), mappings, site);
    return 0;
}
