// The colour strip reader (current and older forms) and the colour map on arbitrary bytes: a strip or a typed
// error, never a fault. Nothing here regenerates swatches, so no script runs.
#include "TNTailwind/theme/ColorStrip.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto strip = Platform::JSONDecoder().decode<std::shared_ptr<TNTailwind::ColorStrip>>(text);
        strip->representedColor();
        Platform::JSONDecoder().decode<std::shared_ptr<TNTailwind::ColorStrip>>(Platform::JSONEncoder().encodeToString(strip));
    } catch (const Platform::DecodingError&) {
    } catch (const Platform::EncodingError&) {
    }
    return 0;
}
