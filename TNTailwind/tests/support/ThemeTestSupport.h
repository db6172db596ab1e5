#pragma once

#include <TNTailwind/ZelvoTheme.h>

#include <Platform/MainExecutor.h>

#include <memory>

namespace TNTailwind::testing {

/// Installs a main loop that the test pumps, and a web-font catalogue of its own, for its lifetime.
class ThemeEnvironment {
public:
    explicit ThemeEnvironment(GoogleFonts::Fetch fetch = [] () -> GoogleFontList { throw GoogleFontsError("no catalogue in this test"); })
        : m_previousMain(Platform::setMainExecutor(m_loop))
        , m_previousFonts(replaceSharedWebFontCatalogue(std::make_shared<GoogleFonts>(std::move(fetch))))
    {
    }
    ~ThemeEnvironment()
    {
        replaceSharedWebFontCatalogue(m_previousFonts);
        Platform::setMainExecutor(m_previousMain);
    }
    ThemeEnvironment(const ThemeEnvironment&) = delete;
    ThemeEnvironment& operator=(const ThemeEnvironment&) = delete;

    Platform::MainLoopExecutor& loop() { return *m_loop; }
    /// Pumps the main loop until the theme's web-font step has attached its fonts.
    bool waitUntilLoaded(const std::shared_ptr<ZelvoTheme>& theme)
    {
        return m_loop->runUntil([&] { return theme->themeIsLoaded; });
    }

private:
    std::shared_ptr<Platform::MainLoopExecutor> m_loop = std::make_shared<Platform::MainLoopExecutor>();
    std::shared_ptr<Platform::Executor> m_previousMain;
    std::shared_ptr<GoogleFonts> m_previousFonts;
};

inline std::shared_ptr<const GoogleFont> catalogueFont(std::string family)
{
    auto font = std::make_shared<GoogleFont>();
    font->family = std::move(family);
    return font;
}

}
