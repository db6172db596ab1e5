#include "QZDroplex/QtSoundPlayers.h"

#include <Platform/ResourceFolder.h>

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>

namespace QZDroplex {

namespace {

const char anchor = 0;

}

QtSoundPlayer::QtSoundPlayer(const std::filesystem::path& file, double volume)
    : player_(new QMediaPlayer(QCoreApplication::instance()))
{
    // Without a device an output would only report errors; the player then decodes and stays silent.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        auto* output = new QAudioOutput(player_);
        output->setVolume(float(volume));
        player_->setAudioOutput(output);
    }
    player_->setLoops(QMediaPlayer::Once);
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

QtSoundPlayer::~QtSoundPlayer()
{
    delete player_.data();
}

void QtSoundPlayer::stop()
{
    if (player_)
        player_->stop();
}

void QtSoundPlayer::setCurrentTime(double seconds)
{
    if (player_)
        player_->setPosition(qint64(seconds * 1000));
}

bool QtSoundPlayer::play()
{
    if (!player_ || player_->error() != QMediaPlayer::NoError || player_->mediaStatus() == QMediaPlayer::InvalidMedia)
        return false;
    player_->play();
    return player_->error() == QMediaPlayer::NoError;
}

double QtSoundPlayer::duration() const
{
    return player_ ? double(player_->duration()) / 1000 : 0;
}

bool QtSoundPlayer::hasAudioOutput() const
{
    return player_ && player_->audioOutput();
}

SoundPlayerFactory qtSoundPlayerFactory()
{
    return [](const std::string& fileName, double volume) -> std::unique_ptr<SoundPlayer> {
        auto* application = QCoreApplication::instance();
        auto folder = Platform::resourceFolder("QZDroplex", &anchor);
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
