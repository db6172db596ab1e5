#pragma once

#include <QObject>
#include <QUrl>

#include <vector>

// Catches the pages opened through QDesktopServices (a URL handler is a slot).
class PageCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};
