#pragma once
// What a theme pane needs in a widget test: the application, the main executor on its event loop (the theme's
// web-font step ends there) and a web-font catalogue that never reaches the network.

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/QtMainExecutor.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TNTailwindUITests {

class PaneEnvironment {
public:
    PaneEnvironment()
    {
        TNZelvoUITesting::application();
        TNZelvoExtensionsUI::QtMainExecutor::install();
        previousFonts_ = TNTailwind::replaceSharedWebFontCatalogue(std::make_shared<TNTailwind::GoogleFonts>(
            []() -> TNTailwind::GoogleFontList { throw TNTailwind::GoogleFontsError("no catalogue in this test"); }));
    }
    ~PaneEnvironment()
    {
        TNZelvoUITesting::processEventsFor(20);
        TNTailwind::replaceSharedWebFontCatalogue(previousFonts_);
    }
    PaneEnvironment(const PaneEnvironment&) = delete;
    PaneEnvironment& operator=(const PaneEnvironment&) = delete;

    /// A new theme whose web-font step has ended.
    std::shared_ptr<TNTailwind::ZelvoTheme> theme()
    {
        auto theme = TNTailwind::ZelvoTheme::make();
        for (int i = 0; i < 200 && !theme->themeIsLoaded; ++i)
            TNZelvoUITesting::processEventsFor(5);
        return theme;
    }

private:
    std::shared_ptr<TNTailwind::GoogleFonts> previousFonts_;
};

/// Shows the window and makes it the active one, so focus and editing-finished behave as for the user.
inline void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    TNZelvoUITesting::processEventsFor(1);
}

template <class T>
std::vector<std::shared_ptr<T>> steps(const std::vector<std::pair<std::string, double>>& items)
{
    std::vector<std::shared_ptr<T>> list;
    for (const auto& [name, rem] : items)
        list.push_back(std::make_shared<T>(name, rem));
    return list;
}

}
