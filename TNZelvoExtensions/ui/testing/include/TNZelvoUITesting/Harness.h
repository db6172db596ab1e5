#pragma once

#include <QPoint>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class QApplication;
class QPalette;
class QWidget;

// Widget tests share one setup: the same platform, style, font, pixel ratio and palettes on every machine,
// so geometry and pixels compare across runs.
namespace TNZelvoUITesting {

/// The program's one QApplication, made on first use on the calling (main) thread: platform "offscreen"
/// unless QT_QPA_PLATFORM names another, Fusion style, DejaVu Sans at 10 points, device pixel ratio 1,
/// the light palette.
QApplication& application();

enum class Appearance { light, dark };

/// Fixed palettes, independent of the desktop's settings.
QPalette palette(Appearance appearance);
/// Sets the application's palette and font again (a test that changed them restores the defaults this way).
void setAppearance(Appearance appearance);

/// Takes over the clock of every Qt animation (QAbstractAnimation) while it lives. Manual: time moves only
/// through advance(), so a test can stop an animation half-way. Instant: every running animation jumps to its
/// end at the next turn of the event loop, as if all animations had zero length.
class AnimationClock {
public:
    enum class Mode { manual, instant };
    explicit AnimationClock(Mode mode = Mode::manual);
    ~AnimationClock();
    AnimationClock(const AnimationClock&) = delete;
    AnimationClock& operator=(const AnimationClock&) = delete;

    /// Moves the clock on by `milliseconds` and updates every running animation.
    void advance(int milliseconds);

private:
    class Driver;
    std::unique_ptr<Driver> driver_;
};

// The offscreen platform makes no enter, leave or hover events of its own: tests send them directly.
void sendEnter(QWidget& widget, QPoint position = QPoint(1, 1));
void sendLeave(QWidget& widget);
/// Press, move (when `to` differs) and release of the left button, as plain events to `widget`.
void sendClick(QWidget& widget, QPoint at);
void sendDrag(QWidget& widget, QPoint from, QPoint to);

/// Runs the event loop until `milliseconds` have passed (timers fire, queued calls run).
void processEventsFor(int milliseconds);

/// Compares a picture of `widget` with the reference PNG `<referenceFolder>/<name>.png` and writes the picture
/// to `<outputFolder>/<name>.png`. The picture is the widget's own rendering (grab()), or under an X server
/// (platform xcb) the window as the screen shows it. Each colour channel may differ by `tolerance`;
/// with ZELVO_UPDATE_SNAPSHOTS=1 in the environment the reference is rewritten instead.
::testing::AssertionResult matchesSnapshot(QWidget& widget, const std::string& name,
    const std::filesystem::path& referenceFolder, const std::filesystem::path& outputFolder, int tolerance = 4);

}
