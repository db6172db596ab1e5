// Where the session's secrets go: the Secret Service when one answers, memory otherwise; never a file in
// clear, never an output line.
#include "support/Cloud.h"

#include "QZCloudLink/Account.h"
#include "auth/AuthSession.h"
#include "auth/SecretStore.h"
#include "client/CloudClient.h"
#include "client/Clock.h"

#include <TestSupport/Diagnostics.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace QZCloudLinkTests;

namespace {

// HOME, the XDG folders and the temporary folder inside one scratch folder, for the test's duration.
class ScratchEnvironment {
public:
    ScratchEnvironment()
    {
        // Made before TMPDIR moves: the test authority's file must outlive this folder.
        TestSupport::TestCertificates::authorityFile();
        sharedStandIn();
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR" }) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            setenv(name, folder.makeFolder(name).c_str(), 1);
        }
    }
    ~ScratchEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    /// Every file's bytes under the scratch folder, one after the other.
    std::string allFileBytes() const
    {
        std::string bytes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path))
            if (entry.is_regular_file())
                bytes += TestSupport::readFile(entry.path());
        return bytes;
    }
    TestSupport::ScratchFolder folder;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

pid_t spawn(const std::vector<std::string>& arguments, const std::string& input = {})
{
    int in[2];
    if (pipe(in) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (auto argument : arguments)
            argv.push_back(strdup(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
        input.size();
    close(in[1]);
    return pid;
}

void end(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// The whole round: sign in, a signed REST call, a refresh, sign out; then nothing of it anywhere.
void roundTrip(const StandIn& standIn)
{
    ASSERT_EQ(run(QZCloudLink::signInWithCustomAuth("alice")), QZCloudLink::SignInStep::customChallenge);
    ASSERT_TRUE(run(QZCloudLink::confirmSignIn("1234")).isSignedIn);
    run(QZCloudLink::get("/secret-check"));
    QZCloudLink::detail::Clock::setOffset(std::chrono::minutes(59) + std::chrono::seconds(30));
    standIn.control("set", { { "tokenLifetime", 7200 } });
    EXPECT_TRUE(run(QZCloudLink::session()).idToken);
    standIn.control("set", { { "tokenLifetime", 3600 } });
    QZCloudLink::detail::Clock::setOffset({});
}

}

TEST(Secrets, MemoryOnlyWithoutASecretService)
{
    ScratchEnvironment environment;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("DISPLAY"); // no X11 to start a bus through
    QZCloudLink::detail::disconnectSecretService();
    TestSupport::CapturedLines captured;
    configureFor(sharedStandIn());
    roundTrip(sharedStandIn());

    // A new process (a new client) does not see the session: it lived in memory only.
    QZCloudLink::detail::AuthSession::shared().resetForTesting();
    QZCloudLink::detail::AuthSession::shared().configure(*QZCloudLink::detail::CloudClient::shared().settings());
    EXPECT_FALSE(run(QZCloudLink::session()).isSignedIn);
    run(QZCloudLink::signOut());

    std::string output = captured.take();
    EXPECT_NE(output.find("a sign-in will not outlive this process"), std::string::npos) << output;
    auto state = sharedStandIn().state();
    EXPECT_EQ(leakedSecrets(state, output), std::vector<std::string> {});
    EXPECT_EQ(leakedSecrets(state, environment.allFileBytes()), std::vector<std::string> {});
}

TEST(Secrets, KeptByTheSecretServiceAcrossProcesses)
{
    ScratchEnvironment environment;
    std::string bus = (environment.folder / "bus").string();
    pid_t daemon = spawn({ "dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus });
    bool busUp = false;
    for (int i = 0; i < 100 && !busUp; ++i) {
        busUp = std::filesystem::exists(bus);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!busUp) {
        end(daemon);
        GTEST_SKIP() << "no D-Bus session daemon could be started here (dbus-daemon)";
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
    pid_t keyring = spawn({ "gnome-keyring-daemon", "--unlock", "--foreground", "--components=secrets" }, "test-keyring-password");
    QZCloudLink::detail::disconnectSecretService();
    bool answers = false;
    for (int i = 0; i < 400 && !answers; ++i) {
        // Answering is not enough: the keyring's default collection must take and give back a secret.
        auto probe = QZCloudLink::detail::makeSecretStore("probe");
        if (probe->persists()) {
            TestSupport::CapturedLines quiet;
            probe->save("probe");
            answers = probe->load() == "probe";
            probe->clear();
        }
        if (!answers)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!answers) {
        end(keyring);
        end(daemon);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        GTEST_SKIP() << "no Secret Service could be started here (gnome-keyring-daemon)";
    }

    TestSupport::CapturedLines captured;
    configureFor(sharedStandIn());
    roundTrip(sharedStandIn());
    auto before = run(QZCloudLink::session());

    // A new process finds the session in the keyring.
    QZCloudLink::detail::AuthSession::shared().resetForTesting();
    QZCloudLink::detail::AuthSession::shared().configure(*QZCloudLink::detail::CloudClient::shared().settings());
    EXPECT_EQ(run(QZCloudLink::session()), before);
    EXPECT_EQ(run(QZCloudLink::currentUserId()), "sub-alice-0001");

    // Signing out clears the keyring's entry too.
    run(QZCloudLink::signOut());
    QZCloudLink::detail::AuthSession::shared().resetForTesting();
    QZCloudLink::detail::AuthSession::shared().configure(*QZCloudLink::detail::CloudClient::shared().settings());
    EXPECT_FALSE(run(QZCloudLink::session()).isSignedIn);

    std::string output = captured.take();
    EXPECT_EQ(output.find("will not outlive"), std::string::npos) << output;
    auto state = sharedStandIn().state();
    EXPECT_EQ(leakedSecrets(state, output), std::vector<std::string> {});
    EXPECT_EQ(leakedSecrets(state, environment.allFileBytes()), std::vector<std::string> {});

    QZCloudLink::detail::disconnectSecretService();
    end(keyring);
    end(daemon);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
