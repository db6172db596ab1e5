/*
 * Renders the document icon and shows a document in the desktop's file manager. The file manager
 * is asked over the session bus; without a bus, or when the call fails, the enclosing folder is
 * opened instead.
 */
#include "TNLaunchWindow/DocumentActions.h"

#include "views/Resources.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>

#include <filesystem>

namespace TNLaunchWindow {

QPixmap documentIcon(qreal pixelRatio)
{
    // The pixmap has device pixels while drawing stays in 32 x 32 logical units: a ratio of 1.5
    // gives 48 x 48 pixels.
    QPixmap pixmap(qRound(32 * pixelRatio), qRound(32 * pixelRatio));
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(QStringLiteral("images/TNZDocumentIcon.svg")));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, 32, 32));
    return pixmap;
}

void showInFinder(const Platform::URL& url)
{
    std::error_code error;
    // Resolves links and dots in the part of the path that exists; on an error the path is used as
    // given.
    std::filesystem::path path = std::filesystem::weakly_canonical(url.path(), error);
    if (error)
        path = url.path();
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(path.string()));
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(path.parent_path().string()));

    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList { file.toString(QUrl::FullyEncoded) } << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    // The call does not block the interface. The watcher has no parent, so its handler deletes it,
    // and folder is captured by value because this function has returned by then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            QDesktopServices::openUrl(folder);
        finished->deleteLater();
    });
}

}
