/*
 * Drives Sounds with players that only write down what they are asked to do, so no audio is
 * needed. The fixture's factory notes each file and volume it is asked for, and its players add
 * their stops, seeks and plays to one shared log. Tests read that log back whole or reduced to the
 * plays.
 */
#include <QZDroplex/Sounds.h>

#include <Platform/UserDefaults.h>

#include <gtest/gtest.h>

#include <functional>

using namespace QZDroplex;

namespace {

struct Log {
    std::vector<std::string> events;
};

// Keeps a reference to the log, which must therefore outlive the player.
class RecordingPlayer final : public SoundPlayer {
public:
    RecordingPlayer(std::string name, Log& log)
        : name_(std::move(name))
        , log_(log)
    {
    }
    void stop() override { log_.events.push_back("stop " + name_); }
    void setCurrentTime(double seconds) override { log_.events.push_back("seek " + name_ + " " + std::to_string(int(seconds))); }
    bool play() override
    {
        log_.events.push_back("play " + name_);
        return true;
    }

private:
    std::string name_;
    Log& log_;
};

// The log and the list of loaded files are declared before the sounds, whose constructor already
// calls the factory that fills the list. The factory captures this, so a fixture must stay where
// it was built.
struct Fixture {
    Log log;
    std::vector<std::pair<std::string, double>> loaded;
    std::shared_ptr<Platform::UserDefaults> defaults = std::make_shared<Platform::UserDefaults>();
    Sounds sounds { [this](const std::string& file, double volume) {
                       loaded.emplace_back(file, volume);
                       return std::make_unique<RecordingPlayer>(file, log);
                   },
        defaults };

    std::vector<std::string> plays() const
    {
        std::vector<std::string> result;
        // The prefix "play " has five characters, so the rest of the event is the file name.
        for (const auto& event : log.events)
            if (event.rfind("play ", 0) == 0)
                result.push_back(event.substr(5));
        return result;
    }
};

}

TEST(Sounds, LoadsTheEightFilesAtTheirVolume)
{
    Fixture f;
    ASSERT_EQ(f.loaded.size(), 8u);
    EXPECT_EQ(f.loaded[0], (std::pair<std::string, double> { "piece-land.aifc", 0.2 }));
    EXPECT_EQ(f.loaded[1].first, "Retro_8bit_Game_093.aifc");
    EXPECT_EQ(f.loaded[7].first, "Elastic_Note5.aifc");
}

TEST(Sounds, TheSettingSilencesOnlyAStoredFalseAndOnlyTheGameSounds)
{
    struct Row {
        const char* description;
        std::function<void(Platform::UserDefaults&)> store;
        bool gameSoundsPlay;
    };
    // Only a stored boolean false turns the game sounds off. The text "no" and the number 0 count
    // as on, so the stored type matters and not just whether the value is falsy.
    const std::vector<Row> rows = {
        { "never written", [](Platform::UserDefaults&) { }, true },
        { "true", [](Platform::UserDefaults& d) { d.set("DroplexPlaySounds", true); }, true },
        { "false", [](Platform::UserDefaults& d) { d.set("DroplexPlaySounds", false); }, false },
        { "a text", [](Platform::UserDefaults& d) { d.set("DroplexPlaySounds", "no"); }, true },
        { "zero", [](Platform::UserDefaults& d) { d.set("DroplexPlaySounds", 0); }, true },
    };
    for (const auto& row : rows) {
        Fixture f;
        row.store(*f.defaults);
        f.sounds.playRotatePiece();
        f.sounds.playLandPiece();
        f.sounds.playCompleteRow();
        f.sounds.playNote(3);
        std::vector<std::string> expected;
        if (row.gameSoundsPlay)
            expected = { "piece-land.aifc", "Retro_8bit_Game_093.aifc", "row-complete.aifc" };
        // Notes ignore the setting, so this play is expected in each row.
        expected.push_back("Elastic_Note3.aifc");
        EXPECT_EQ(f.plays(), expected) << row.description;
    }
}

TEST(Sounds, ASecondRotationRestartsTheSound)
{
    Fixture f;
    f.sounds.playRotatePiece();
    f.sounds.playRotatePiece();
    // Stop and seek to 0 come before each play, so a sound that is still running starts again from
    // its beginning.
    EXPECT_EQ(f.log.events, (std::vector<std::string> { "stop piece-land.aifc", "seek piece-land.aifc 0", "play piece-land.aifc",
                                "stop piece-land.aifc", "seek piece-land.aifc 0", "play piece-land.aifc" }));
    // The setting is read at every call.
    f.defaults->set("DroplexPlaySounds", false);
    f.sounds.playRotatePiece();
    // The third rotation added no play.
    EXPECT_EQ(f.plays().size(), 2u);
}

TEST(Sounds, WithoutPlayersTheGameGoesOnSilently)
{
    Sounds silent { SoundPlayerFactory {}, std::make_shared<Platform::UserDefaults>() };
    silent.playLandPiece();
    silent.playNote(1);
    // Only notes 1 to 5 have a file; a number beyond them must be harmless too.
    silent.playNote(9);
    EXPECT_EQ(Sounds::shared().get(), Sounds::shared().get());
}
