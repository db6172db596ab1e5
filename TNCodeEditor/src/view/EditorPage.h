#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace TNCodeEditor {

/// The editor page: it loads its own URL once and refuses every other navigation (a dropped file, a link, a
/// script setting location), so the page is never replaced. No new windows.
class EditorPage : public QWebEnginePage {
    Q_OBJECT
public:
    EditorPage(QWebEngineProfile* profile, QUrl pageURL, QObject* parent = nullptr);

signals:
    /// Each console message of the page (tests check that the page starts cleanly).
    void consoleMessage(int level, const QString& message, int line, const QString& source);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line, const QString& source) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    QUrl pageURL_;
    bool navigated_ = false;
};

}
