#pragma once

#include "QZDroplex/Sounds.h"

#include <QPointer>

#include <filesystem>

class QMediaPlayer;

namespace QZDroplex {

/// One game sound over QtMultimedia: a media player that plays the file once at `volume`. The player belongs
/// to the application object and ends with it (a wrapper outliving it does nothing). Without an audio device it
/// has no audio output and plays silently.
class QtSoundPlayer final : public SoundPlayer {
public:
    /// Needs the application object, on its thread.
    QtSoundPlayer(const std::filesystem::path& file, double volume);
    ~QtSoundPlayer() override;

    void stop() override;
    void setCurrentTime(double seconds) override;
    /// False when the file could not be loaded or the player reports an error.
    bool play() override;

    /// In seconds; 0 until the file has loaded.
    double duration() const;
    /// Whether the player has an audio output (false without an audio device).
    bool hasAudioOutput() const;

private:
    QPointer<QMediaPlayer> player_;
};

/// Makes the players from the files of the library's resources folder ("sounds/<file>"). Gives none (the sound
/// stays silent) without an application object or away from its thread.
SoundPlayerFactory qtSoundPlayerFactory();

/// Makes `Sounds::shared()` use the Qt players. The host calls it once, after creating its application
/// object and before the game model (which makes the shared instance) exists.
void installQtSoundPlayers();

}
