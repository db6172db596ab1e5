// The theme item readers and the shadow text reader on arbitrary bytes: an item or a typed error, never a fault.
// The first byte picks the reader; the rest is the input.
#include "TNTailwind/theme/BorderStep.h"
#include "TNTailwind/theme/FontStyle.h"
#include "TNTailwind/theme/Page.h"
#include "TNTailwind/theme/Screen.h"
#include "TNTailwind/theme/Shadow.h"
#include "TNTailwind/theme/Spacing.h"
#include "TNTailwind/theme/Typography.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

template <class T>
void roundTrip(std::string_view text)
{
    try {
        auto item = Platform::JSONDecoder().decode<std::shared_ptr<T>>(text);
        auto again = Platform::JSONEncoder().encodeToString(item);
        Platform::JSONDecoder().decode<std::shared_ptr<T>>(again);
    } catch (const Platform::DecodingError&) {
    } catch (const Platform::EncodingError&) {
        // A decoded double that JSON cannot hold back (none should exist) would show here as a crash instead.
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    if (size == 0)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 10) {
    case 0: roundTrip<TNTailwind::Spacing>(text); break;
    case 1: roundTrip<TNTailwind::FontStyle>(text); break;
    case 2: roundTrip<TNTailwind::BorderWidth>(text); break;
    case 3: roundTrip<TNTailwind::BorderRadius>(text); break;
    case 4: roundTrip<TNTailwind::Screen>(text); break;
    case 5: roundTrip<TNTailwind::Shadow>(text); break;
    case 6: roundTrip<TNTailwind::Typography>(text); break;
    case 7: roundTrip<TNTailwind::Page>(text); break;
    default: {
        auto shadow = TNTailwind::Shadow::fromCSS("fuzz", text);
        shadow->boxShadowValue();
        shadow->dropShadowValues();
        shadow->textShadowValue();
        break;
    }
    }
    return 0;
}
