/*
 * Limits a web page to one load of a fixed address and passes its console messages on as a signal.
 */
#include "view/EditorPage.h"

namespace TNCodeEditor {

EditorPage::EditorPage(QWebEngineProfile* profile, QUrl pageURL, QObject* parent)
    : QWebEnginePage(profile, parent)
    , pageURL_(std::move(pageURL))
{
}

bool EditorPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    // A second request for the same address is refused too, as is every sub-frame request.
    if (isMainFrame && !navigated_ && url == pageURL_) {
        navigated_ = true;
        return true;
    }
    return false;
}

void EditorPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line, const QString& source)
{
    emit consoleMessage(static_cast<int>(level), message, line, source);
}

QWebEnginePage* EditorPage::createWindow(WebWindowType)
{
    return nullptr;
}

}
