/*
 * Plays decoded AIFF sounds through Qt. Each player keeps its samples in memory, with a buffer
 * over them that an audio sink reads from; if the file or the device is unsuitable it has no sink,
 * and play() returns false. The factory makes such players for Sounds and has to be installed
 * before the shared Sounds is first used.
 */
#include "QZDroplex/QtSoundPlayers.h"

#include "sound/AiffAudio.h"

#include <Platform/ResourceFolder.h>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>

#include <fstream>
#include <sstream>

namespace QZDroplex {

namespace {

// Only its address is used, as the argument to resourceFolder().
const char anchor = 0;

std::optional<AiffAudio> readAudio(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return AiffAudio::decode(bytes.str());
}

}

QtSoundPlayer::QtSoundPlayer(const std::filesystem::path& file, double volume)
{
    auto audio = readAudio(file);
    if (!audio)
        return;
    // A deep copy, since the decoded audio ends with this constructor while the buffer goes on
    // reading pcm_.
    pcm_ = QByteArray(reinterpret_cast<const char*>(audio->samples.data()), qsizetype(audio->samples.size() * sizeof(std::int16_t)));
    duration_ = audio->duration();
    bytesPerFrame_ = int(sizeof(std::int16_t)) * audio->channels;
    sampleRate_ = audio->sampleRate;
    buffer_ = new QBuffer(&pcm_, QCoreApplication::instance());
    buffer_->open(QIODevice::ReadOnly);

    QAudioFormat format;
    format.setSampleRate(int(audio->sampleRate));
    format.setChannelCount(audio->channels);
    format.setSampleFormat(QAudioFormat::Int16);
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format))
        return; // no device for it: silent
    sink_ = new QAudioSink(device, format, QCoreApplication::instance());
    sink_->setVolume(volume);
}

QtSoundPlayer::~QtSoundPlayer()
{
    // The sink goes first because it reads from the buffer.
    delete sink_.data();
    delete buffer_.data();
}

void QtSoundPlayer::stop()
{
    if (sink_)
        sink_->stop();
}

void QtSoundPlayer::setCurrentTime(double seconds)
{
    // Rounded down to a whole frame before it becomes bytes, so playback cannot start between
    // channels. Half a second of 44100 Hz stereo is 22050 frames, or byte 88200.
    if (buffer_ && bytesPerFrame_ > 0)
        buffer_->seek(qint64(seconds * sampleRate_) * bytesPerFrame_);
}

bool QtSoundPlayer::play()
{
    if (!sink_ || !buffer_)
        return false;
    // The sink pulls from the buffer's current position, so the seek has to come before this.
    sink_->start(buffer_);
    return sink_->error() == QAudio::NoError;
}

SoundPlayerFactory qtSoundPlayerFactory()
{
    return [](const std::string& fileName, double volume) -> std::unique_ptr<SoundPlayer> {
        auto* application = QCoreApplication::instance();
        auto folder = Platform::resourceFolder("QZDroplex", &anchor);
        // Checked whenever a player is asked for: the Qt objects get the application as parent,
        // which requires its thread. On null, Sounds puts in a silent player.
        if (!application || application->thread() != QThread::currentThread() || !folder)
            return nullptr;
        return std::make_unique<QtSoundPlayer>(*folder / "sounds" / fileName, volume);
    };
}

void installQtSoundPlayers()
{
    Sounds::setSharedPlayerFactory(qtSoundPlayerFactory());
}

}
