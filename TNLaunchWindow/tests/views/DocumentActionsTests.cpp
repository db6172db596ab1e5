/*
 * Checks the document icon's size and that revealing a file reaches the desktop's file manager
 * with the right URI. The reveal goes over a private dbus-daemon, where an object in this process
 * takes the file manager's name. The order matters: the daemon's socket must exist, the address
 * must be in the environment and the name registered before showInFinder is called. The event loop
 * is then run until the request arrives.
 */
#include <TNLaunchWindow/DocumentActions.h>

#include <TNZelvoUITesting/Harness.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace TNLaunchWindow;

// POSIX leaves it to the program to declare this; it hands the test's environment on to the
// daemon.
extern char** environ;

TEST(DocumentIcon, ThirtyTwoSquareWhateverItsOwnSize)
{
    TNZelvoUITesting::application();
    for (qreal ratio : { 1.0, 2.0 }) {
        QPixmap icon = documentIcon(ratio);
        EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(32, 32));
        // The logical size stays 32 x 32 while the pixels follow the ratio: 64 x 64 at 2.
        EXPECT_EQ(icon.size(), QSize(32, 32) * ratio);
        EXPECT_GT(qAlpha(icon.toImage().pixel(icon.width() / 2, icon.height() / 2)), 0) << "drawn";
    }
}

namespace {

// The desktop's file manager as far as revealing goes: records the items it is asked to show.
class StandInFileManager final : public QDBusVirtualObject {
public:
    QStringList shown;

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
                              "<arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method></interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false marks the message as not handled, and Qt answers the caller with an
        // error.
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        // The first argument is the list of URIs; the second, a string, is ignored.
        shown += message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
};

}

TEST(ShowInFinder, SelectsTheResolvedTargetInTheFileManager)
{
    TNZelvoUITesting::application();
    // The process id keeps runs at the same time apart. Ids are used again, so a folder left by an
    // earlier run is removed first.
    const auto folder = std::filesystem::temp_directory_path() / ("tnlaunch-reveal-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Sites");
    std::ofstream(folder / "Sites/My Site.zelvo") << "{}";
    std::filesystem::create_symlink(folder / "Sites/My Site.zelvo", folder / "link.zelvo");

    const std::string bus = (folder / "bus").string();
    // With --nofork the spawned process is the daemon itself, so its id can be signalled and
    // waited for at the end.
    std::vector<std::string> arguments { "dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus };
    // Holds pointers into the strings of `arguments`, which must not change before the spawn. The
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t daemon = 0;
    if (posix_spawnp(&daemon, "dbus-daemon", nullptr, nullptr, argv.data(), environ) != 0)
        GTEST_SKIP() << "dbus-daemon is not installed";
    // Waits up to 4 s (200 x 20 ms) for the daemon to create its socket.
    for (int i = 0; i < 200 && !std::filesystem::exists(bus); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const QString address = QStringLiteral("unix:path=") + QString::fromStdString(bus);
    // Set before showInFinder runs, so that a session bus opened from then on is the private one.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8().constData(), 1);

    {
        // The inner block ends this connection object's life before disconnectFromBus is called by
        // name, as Qt asks.
        QDBusConnection standInBus = QDBusConnection::connectToBus(address, QStringLiteral("stand-in"));
        ASSERT_TRUE(standInBus.isConnected());
        StandInFileManager manager;
        ASSERT_TRUE(standInBus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
        ASSERT_TRUE(standInBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        showInFinder(Platform::URL::fileURL(folder / "link.zelvo"));
        QElapsedTimer timer;
        timer.start();
        // The request is handled by this process's own event loop, so blocking here would keep it
        // from arriving. It gives up after 10 s.
        while (manager.shown.isEmpty() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The link's target is expected, not the link, with the space percent-encoded.
        EXPECT_EQ(manager.shown, QStringList { QStringLiteral("file://") + QString::fromStdString(folder.string())
                                      + QStringLiteral("/Sites/My%20Site.zelvo") });
        standInBus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
    kill(daemon, SIGTERM);
    // Collects the ended child so that it does not stay behind as a zombie.
    waitpid(daemon, nullptr, 0);
    std::filesystem::remove_all(folder);
}
