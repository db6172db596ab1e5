#pragma once

#include <TNTailwind/ZelvoTheme.h>

#include <Platform/MainExecutor.h>

#include <memory>

namespace TNTailwind::testing {

/// Installs a main loop that the test pumps, and a web-font catalogue of its own, for its lifetime.
class ThemeEnvironment {
public:
    explicit ThemeEnvironment(GoogleFonts::Fetch fetch = [] () -> GoogleFontList { throw GoogleFontsError("no catalogue in this test"); })
        : previousMain_(Platform::setMainExecutor(loop_))
        , previousFonts_(replaceSharedWebFontCatalogue(std::make_shared<GoogleFonts>(std::move(fetch))))
    {
    }
    ~ThemeEnvironment()
    {
        replaceSharedWebFontCatalogue(previousFonts_);
        Platform::setMainExecutor(previousMain_);
    }
    ThemeEnvironment(const ThemeEnvironment&) = delete;
    ThemeEnvironment& operator=(const ThemeEnvironment&) = delete;

    Platform::MainLoopExecutor& loop() { return *loop_; }
    /// Pumps the main loop until the theme's web-font step has attached its fonts.
    bool waitUntilLoaded(const std::shared_ptr<ZelvoTheme>& theme)
    {
        return loop_->runUntil([&] { return theme->themeIsLoaded; });
    }

private:
    std::shared_ptr<Platform::MainLoopExecutor> loop_ = std::make_shared<Platform::MainLoopExecutor>();
    std::shared_ptr<Platform::Executor> previousMain_;
    std::shared_ptr<GoogleFonts> previousFonts_;
};

inline std::shared_ptr<const GoogleFont> catalogueFont(std::string family)
{
    auto font = std::make_shared<GoogleFont>();
    font->family = std::move(family);
    return font;
}

}
