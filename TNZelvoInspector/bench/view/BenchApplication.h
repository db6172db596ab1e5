#pragma once

#include <QApplication>

namespace TNZelvoInspectorBench {

/// The one offscreen application of the benchmark program, made by whichever benchmark runs first.
inline QApplication& application()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "TNZelvoInspector_bench";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

}
