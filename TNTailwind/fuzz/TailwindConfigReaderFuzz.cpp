// The Tailwind configuration reader on arbitrary bytes: a configuration or a typed decoding error, never a
// fault; whatever it read writes.
#include "TNTailwind/TailwindConfig.h"

#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TNTailwind::Tailwind::Config config;
    try {
        config = Platform::JSONDecoder().decode<TNTailwind::Tailwind::Config>(text);
    } catch (const Platform::DecodingError&) {
        return 0;
    }
    // Only text that is not UTF-8 cannot be written, and the reader has accepted UTF-8 text only.
    if (!config.encodedText())
        std::abort();
    return 0;
}
