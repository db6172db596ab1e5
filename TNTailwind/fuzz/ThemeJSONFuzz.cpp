// The theme JSON reader on arbitrary bytes: a theme or a typed error, never a fault. The web-font step is
// pointed at no catalogue and finished on a main loop pumped here, so every decoded theme also runs it.
#include "TNTailwind/ZelvoTheme.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <Platform/MainExecutor.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    static auto loop = [] {
        auto executor = std::make_shared<Platform::MainLoopExecutor>();
        Platform::setMainExecutor(executor);
        TNTailwind::replaceSharedWebFontCatalogue(std::make_shared<TNTailwind::GoogleFonts>(
            []() -> TNTailwind::GoogleFontList { throw TNTailwind::GoogleFontsError("no catalogue"); }));
        return executor;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto theme = Platform::JSONDecoder().decode<std::shared_ptr<TNTailwind::ZelvoTheme>>(text);
        loop->runUntil([&] { return theme->themeIsLoaded; });
        theme->data();
        theme->baseSettingsSnapshot();
    } catch (const Platform::DecodingError&) {
    } catch (const Platform::EncodingError&) {
    }
    return 0;
}
