// The web-font catalogue answer on arbitrary bytes: fonts or a typed error, never a fault.
#include "TNTailwind/theme/GoogleFonts.h"

#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto response = Platform::JSONDecoder().decode<TNTailwind::GoogleResponse>(text);
        for (const auto& font : response.items) {
            for (const auto& file : font->files)
                TNTailwind::friendlyName(file->style);
        }
    } catch (const Platform::DecodingError&) {
    }
    return 0;
}
