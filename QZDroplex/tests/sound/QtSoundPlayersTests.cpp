/*
 * Tests the Qt sound players with the game's own sound files, and the AIFF decoder with one of
 * them, whole and altered in memory. Player tests start the Qt application first, because players
 * belong to its thread. The decoder tests need no application, as they work on bytes alone.
 */
#include <QZDroplex/QtSoundPlayers.h>

#include "sound/AiffAudio.h"

#include <Platform/UserDefaults.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace QZDroplex;

namespace {

// Global because Qt takes a plain function as message handler, which cannot capture a local list.
std::vector<QString> qtMessages;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    qtMessages.push_back(message);
}

// Reads the bytes unchanged from the source tree; a file that cannot be opened gives an empty
// text.
std::string soundFile(const std::string& name)
{
    std::ifstream stream(std::string(ZELVO_SOURCE_DIR) + "/QZDroplex/resources/sounds/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

}

TEST(QtSoundPlayers, TheEightFilesLoadWithADuration)
{
    TNZelvoUITesting::application();
    // Durations in seconds. For example, piece-land.aifc has 1103 samples at 22050 per second,
    // which is 0.05002 and within the tolerance of 0.001. A file name missing here makes at()
    // throw.
    const std::map<std::string, double> durations { { "piece-land.aifc", 0.05 }, { "Retro_8bit_Game_093.aifc", 0.14 },
        { "row-complete.aifc", 0.35 }, { "Elastic_Note1.aifc", 0.45 }, { "Elastic_Note2.aifc", 0.45 },
        { "Elastic_Note3.aifc", 0.45 }, { "Elastic_Note4.aifc", 0.45 }, { "Elastic_Note5.aifc", 0.45 } };
    auto factory = qtSoundPlayerFactory();
    for (const char* file : Sounds::fileNames) {
        SCOPED_TRACE(file);
        auto player = factory(file, Sounds::volume);
        ASSERT_TRUE(player);
        EXPECT_NEAR(dynamic_cast<QtSoundPlayer&>(*player).duration(), durations.at(file), 0.001);
    }
}

TEST(QtSoundPlayers, PlayingWithoutAnAudioDevicePrintsNothingAndTheGameGoesOn)
{
    TNZelvoUITesting::application();
    // The test is about a machine without audio output, so it cannot run where a device exists.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has an audio device";
    Sounds sounds(qtSoundPlayerFactory(), std::make_shared<Platform::UserDefaults>());

    testing::internal::CaptureStderr();
    // Qt messages now go to the recorder and no longer to stderr, so both places must be checked
    // for output.
    auto previous = qInstallMessageHandler(recordMessage);
    sounds.playRotatePiece();
    sounds.playRotatePiece(); // a restart
    sounds.playLandPiece();
    sounds.playCompleteRow();
    for (int note = 1; note <= 5; ++note)
        sounds.playNote(note);
    // Lets queued Qt work run, so that late messages are caught before the old handler returns.
    TNZelvoUITesting::processEventsFor(300);
    qInstallMessageHandler(previous);
    auto printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed, "");
    EXPECT_TRUE(qtMessages.empty()) << (qtMessages.empty() ? "" : qtMessages.front().toStdString());
    EXPECT_FALSE(sounds.rotatePiecePlayer().play());
}

TEST(QtSoundPlayers, NoPlayerAwayFromTheApplicationsThread)
{
    TNZelvoUITesting::application();
    std::unique_ptr<SoundPlayer> player;
    // The factory is made and called on the other thread and must return null there. The join
    // makes the result readable here.
    std::thread other([&] { player = qtSoundPlayerFactory()("piece-land.aifc", Sounds::volume); });
    other.join();
    EXPECT_FALSE(player);
}

TEST(AiffAudio, DecodesSixteenBitPcmOnly)
{
    auto file = soundFile("piece-land.aifc");
    auto audio = AiffAudio::decode(file);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->channels, 1);
    EXPECT_EQ(audio->sampleRate, 22050);
    EXPECT_EQ(audio->samples.size(), 1103u);
    // Big-endian on disk: the first non-zero sample reads the same as its bytes say.
    auto sound = file.find("SSND") + 16;
    auto firstNonZero = std::find_if(audio->samples.begin(), audio->samples.end(), [](auto s) { return s != 0; }) - audio->samples.begin();
    // The samples start 16 bytes after the SSND mark: its id, size, offset and block size take
    // four bytes each. Sample n is at byte 2n with the high byte first, so the bytes 01 02 mean
    // 258.
    EXPECT_EQ(audio->samples[firstNonZero],
        std::int16_t(std::uint8_t(file[sound + 2 * firstNonZero]) << 8 | std::uint8_t(file[sound + 2 * firstNonZero + 1])));

    // Replaces the compression type by another of four letters, so the length and the chunk sizes
    // stay right.
    auto withCompression = [&](const char* type) {
        auto changed = file;
        changed.replace(file.find("NONE"), 4, type);
        return changed;
    };
    // The sample size follows the id (4 bytes), the chunk size (4), the channels (2) and the frame
    // count (4). It is a big-endian 16-bit number, so the byte after its first holds the 16 that
    // becomes 8.
    auto sizeOfCommon = file.find("COMM") + 14;
    auto eightBit = file;
    eightBit[sizeOfCommon + 1] = 8;
    struct Row {
        const char* description;
        std::string bytes;
    };
    for (const Row& row : std::initializer_list<Row> { { "truncated", file.substr(0, file.size() / 2) }, { "empty", "" },
             { "another form", "RIFF" + file.substr(4) }, { "compressed", withCompression("ulaw") }, { "8-bit", eightBit } }) {
        SCOPED_TRACE(row.description);
        EXPECT_FALSE(AiffAudio::decode(row.bytes));
    }
    // The type "sowt" means little-endian samples. The bytes are unchanged, so each value comes
    // out with its two bytes swapped: 258 (0x0102) would read as 513 (0x0201).
    auto swapped = AiffAudio::decode(withCompression("sowt"));
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->samples.size(), audio->samples.size());
    EXPECT_EQ(swapped->samples[firstNonZero], std::int16_t(__builtin_bswap16(std::uint16_t(audio->samples[firstNonZero]))));
}
