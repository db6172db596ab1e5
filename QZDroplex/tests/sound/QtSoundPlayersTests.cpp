#include <QZDroplex/QtSoundPlayers.h>

#include <Platform/UserDefaults.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

using namespace QZDroplex;

namespace {

std::vector<QString> qtMessages;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    qtMessages.push_back(message);
}

template<typename Condition>
bool waitFor(Condition condition, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        TNZelvoUITesting::processEventsFor(20);
    return condition();
}

}

TEST(QtSoundPlayers, TheEightFilesLoadWithADuration)
{
    TNZelvoUITesting::application();
    auto factory = qtSoundPlayerFactory();
    for (const char* file : Sounds::fileNames) {
        SCOPED_TRACE(file);
        auto player = factory(file, Sounds::volume);
        ASSERT_TRUE(player);
        auto& qtPlayer = dynamic_cast<QtSoundPlayer&>(*player);
        EXPECT_TRUE(waitFor([&] { return qtPlayer.duration() > 0; }));
        EXPECT_LT(qtPlayer.duration(), 1.0);
    }
}

TEST(QtSoundPlayers, PlayingWithoutAnAudioDevicePrintsNothingAndTheGameGoesOn)
{
    TNZelvoUITesting::application();
    auto defaults = std::make_shared<Platform::UserDefaults>();
    std::vector<QtSoundPlayer*> made;
    Sounds sounds(
        [&](const std::string& file, double volume) {
            auto player = qtSoundPlayerFactory()(file, volume);
            made.push_back(dynamic_cast<QtSoundPlayer*>(player.get()));
            return player;
        },
        defaults);
    ASSERT_EQ(made.size(), 8u);
    ASSERT_TRUE(waitFor([&] { return std::all_of(made.begin(), made.end(), [](auto* p) { return p->duration() > 0; }); }));

    testing::internal::CaptureStderr();
    auto previous = qInstallMessageHandler(recordMessage);
    sounds.playRotatePiece();
    sounds.playRotatePiece(); // a restart while playing
    sounds.playLandPiece();
    sounds.playCompleteRow();
    for (int note = 1; note <= 5; ++note)
        sounds.playNote(note);
    TNZelvoUITesting::processEventsFor(800);
    sounds.playCompleteRow(); // after the end, again
    TNZelvoUITesting::processEventsFor(500);
    qInstallMessageHandler(previous);
    auto printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed, "");
    EXPECT_TRUE(qtMessages.empty()) << (qtMessages.empty() ? "" : qtMessages.front().toStdString());
}

TEST(QtSoundPlayers, NoPlayerWithoutTheApplicationsThread)
{
    TNZelvoUITesting::application();
    std::unique_ptr<SoundPlayer> player;
    std::thread other([&] { player = qtSoundPlayerFactory()("piece-land.aifc", Sounds::volume); });
    other.join();
    EXPECT_FALSE(player);
}
