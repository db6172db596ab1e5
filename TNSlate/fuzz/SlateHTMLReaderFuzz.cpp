// The forgiving HTML reader and its text helpers on arbitrary bytes.
#include "TNSlate/HTMLNode.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A view of the input without a copy; it has no terminating zero and may contain zero bytes.
    std::string_view html(reinterpret_cast<const char*>(data), size);
    auto nodes = TNSlate::HTMLNode::parse(html);
    TNSlate::htmlPlainText(nodes);
    TNSlate::htmlPreformattedText(nodes);
    TNSlate::htmlNormaliseWhitespace(html);
    TNSlate::htmlDecodeEntities(html);
    // Encoding throws on text that is not valid UTF-8, so such a link would end the run.
    if (auto mark = TNSlate::htmlLinkMark(html))
        mark->dump();
    return 0;
}
