/*
 * Plays a video file through Qt Multimedia, handing its frames to a sink owned alongside the
 * player and setting no audio output.
 */
#include "views/QtIntroPlayer.h"

#include "views/Resources.h"

#include <QMediaPlayer>
#include <QVideoSink>

namespace TNLaunchWindow {

QtIntroPlayer::QtIntroPlayer(const QUrl& source)
    : sink_(std::make_unique<QVideoSink>())
    , player_(std::make_unique<QMediaPlayer>())
{
    player_->setVideoSink(sink_.get());
    player_->setSource(source);
}

QtIntroPlayer::~QtIntroPlayer()
{
    // Detached while both objects still live; the members then go in reverse order, the player
    // before the sink.
    player_->stop();
    player_->setVideoSink(nullptr);
}

std::shared_ptr<QtIntroPlayer> QtIntroPlayer::introVideo()
{
    return std::make_shared<QtIntroPlayer>(QUrl::fromLocalFile(resourcePath(QStringLiteral("onboarding/Zelvo-intro.m4v"))));
}

void QtIntroPlayer::play()
{
    player_->play();
}

void QtIntroPlayer::pause()
{
    // Counted even when the player itself is left alone.
    ++pauses_;
    if (player_->mediaStatus() != QMediaPlayer::EndOfMedia)
        player_->pause();
}

}
