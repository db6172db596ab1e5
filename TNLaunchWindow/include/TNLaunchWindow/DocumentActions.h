#pragma once

#include <Platform/URL.h>

#include <QPixmap>

namespace TNLaunchWindow {

/// The project document's icon ("TNZDocumentIcon" of the library's resources), 32 x 32 whatever its own size,
/// drawn for `pixelRatio`.
QPixmap documentIcon(qreal pixelRatio = 1);

/// Shows the file in the desktop's file manager: symbolic links resolved, the file selected through the file
/// manager's D-Bus service, else its folder opened. Nothing is reported. Needs the application's event loop.
void showInFinder(const Platform::URL& url);

}
