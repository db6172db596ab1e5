#pragma once

#include <TNTailwind/theme/GoogleFonts.h>
#include <TNTailwind/theme/WebFontCatalogue.h>
#include <TNZelvoExtensionsUI/QtMainExecutor.h>

#include <QApplication>

namespace TNTailwindUI::bench {

/// The benchmark program's one application, made by whichever benchmark runs first: offscreen, with the main
/// executor on Qt's event loop and a web-font catalogue that never goes online.
inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "TNTailwindUI_bench";
    static char* argv[] = { name, nullptr };
    static QApplication* app = [] {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
            return existing;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        TNZelvoExtensionsUI::QtMainExecutor::install();
        TNTailwind::replaceSharedWebFontCatalogue(std::make_shared<TNTailwind::GoogleFonts>(
            []() -> TNTailwind::GoogleFontList { throw TNTailwind::GoogleFontsError("offline"); }));
        return made;
    }();
    return *app;
}

}
