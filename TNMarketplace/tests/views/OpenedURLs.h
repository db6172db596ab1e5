#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <vector>

namespace MarketplaceTesting {

/// Catches what the views hand to QDesktopServices::openUrl, for the schemes listed, while it lives.
class OpenedURLs final : public QObject {
    Q_OBJECT
public:
    OpenedURLs()
    {
        for (const char* scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedURLs() override
    {
        for (const char* scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }

private:
    static constexpr const char* schemes[] = { "http", "https", "file", "javascript", "zelvo" };
};

}
