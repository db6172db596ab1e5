#pragma once

#include "QZDroplex/DroplexModel.h"

#include <Platform/Forward.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace Platform {
class UserDefaults;
}

namespace QZDroplex {

/// One loaded sound, played once at its volume.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void stop() = 0;
    virtual void setCurrentTime(double seconds) = 0;
    /// False when it could not start; the game goes on silently.
    virtual bool play() = 0;
};

/// Makes the player of a sound file of the library's resources (its full name), at `volume`, playing once.
using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>(const std::string& fileName, double volume)>;

/// The game's eight sounds. The three game sounds obey the user default "DroplexPlaySounds", read at every
/// call: only a stored Boolean false silences them; the title's five notes are played by the view regardless.
class Sounds final : public GameSounds {
public:
    static constexpr double volume = 0.2;
    /// In player order: rotate, land, complete row, notes 1 to 5.
    static constexpr std::array<const char*, 8> fileNames { "piece-land.aifc", "Retro_8bit_Game_093.aifc", "row-complete.aifc",
        "Elastic_Note1.aifc", "Elastic_Note2.aifc", "Elastic_Note3.aifc", "Elastic_Note4.aifc", "Elastic_Note5.aifc" };

    /// Loads the eight players, in the order of `fileNames`. Without a store the standard user defaults are
    /// read at each call. A factory that gives no player for a file leaves that sound silent.
    explicit Sounds(const SoundPlayerFactory& factory, std::shared_ptr<Platform::UserDefaults> defaults = nullptr);

    /// The one instance, made on first use (once, whatever the threads) with the factory installed then;
    /// silent players when none was installed.
    static std::shared_ptr<Sounds> shared();
    /// For the host (the Qt players) and tests: the factory `shared()` uses when it makes the instance.
    static void setSharedPlayerFactory(SoundPlayerFactory factory);

    void playRotatePiece() override { playSound(rotatePiecePlayer()); }
    void playLandPiece() override { playSound(landPiecePlayer()); }
    void playCompleteRow() override { playSound(completeRowPlayer()); }

    /// Restarts `player` from the beginning unless the setting is a stored false.
    void playSound(SoundPlayer& player);
    /// Restarts a note without looking at the setting (notes 1 to 5).
    void playNote(int note);

    SoundPlayer& rotatePiecePlayer() { return *players_[0]; }
    SoundPlayer& landPiecePlayer() { return *players_[1]; }
    SoundPlayer& completeRowPlayer() { return *players_[2]; }
    SoundPlayer& notePlayer(int note) { return *players_.at(2 + note); }

private:
    static void restart(SoundPlayer& player);

    std::shared_ptr<Platform::UserDefaults> defaults_;
    std::array<std::unique_ptr<SoundPlayer>, 8> players_;
};

}
