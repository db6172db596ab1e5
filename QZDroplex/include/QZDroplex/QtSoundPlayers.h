#pragma once

#include "QZDroplex/Sounds.h"

#include <QByteArray>
#include <QPointer>

#include <filesystem>

class QAudioSink;
class QBuffer;

namespace QZDroplex {

/// One game sound over QtMultimedia: the file's samples, decoded once, played once at `volume` through an
/// audio sink on the default output device. The sink belongs to the application object and ends with it (a
/// wrapper outliving it does nothing). Without an audio device there is no sink: the sound stays silent.
class QtSoundPlayer final : public SoundPlayer {
public:
    /// Needs the application object, on its thread. A file that is missing or no 16-bit PCM AIFF(-C) stays
    /// silent (duration 0).
    QtSoundPlayer(const std::filesystem::path& file, double volume);
    ~QtSoundPlayer() override;

    void stop() override;
    void setCurrentTime(double seconds) override;
    /// False without a sound or an audio device, or when the sink reports an error.
    bool play() override;

    /// In seconds; 0 when the file could not be read.
    double duration() const { return duration_; }

private:
    QByteArray pcm_;
    double duration_ = 0;
    int bytesPerFrame_ = 0;
    double sampleRate_ = 0;
    QPointer<QBuffer> buffer_;
    QPointer<QAudioSink> sink_;
};

/// Makes the players from the files of the library's resources folder ("sounds/<file>"). Gives none (the sound
/// stays silent) without an application object or away from its thread.
SoundPlayerFactory qtSoundPlayerFactory();

/// Makes `Sounds::shared()` use the Qt players. The host calls it once, after creating its application
/// object and before the game model (which makes the shared instance) exists.
void installQtSoundPlayers();

}
