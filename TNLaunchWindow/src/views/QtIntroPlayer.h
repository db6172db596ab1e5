#pragma once

#include "TNLaunchWindow/IntroModel.h"

#include <QUrl>

#include <cstdint>
#include <memory>

class QMediaPlayer;
class QVideoSink;

namespace TNLaunchWindow {

/// The intro video's player: a QMediaPlayer that hands its frames to a video sink and plays no sound. Used on
/// the GUI thread.
class QtIntroPlayer final : public IntroPlayer {
public:
    explicit QtIntroPlayer(const QUrl& source);
    ~QtIntroPlayer() override;

    /// Over "onboarding/Zelvo-intro.m4v" of the library's resources.
    static std::shared_ptr<QtIntroPlayer> introVideo();

    void play() override;
    /// At the end of the video it does nothing: Qt's player has stopped there, and pausing a stopped player
    /// would go back to the first frame, where the last one should stay.
    void pause() override;

    QMediaPlayer& mediaPlayer() { return *player_; }
    QVideoSink& sink() { return *sink_; }
    /// How often pause() was called (for tests of the end-of-video handling).
    std::uint64_t pauseCount() const { return pauses_; }

private:
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QMediaPlayer> player_;
    std::uint64_t pauses_ = 0;
};

}
