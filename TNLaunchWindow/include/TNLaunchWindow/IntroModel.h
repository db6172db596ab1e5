#pragma once

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>
#include <Platform/ObservableObject.h>
#include <Platform/Published.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNLaunchWindow {

class TNLaunchModel;

/// One step of the onboarding. The four definitions are constants made once per process, each with an id of
/// its own, so no two definitions are equal.
struct IntroStep {
    std::string id;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> buttonTitle;
    /// The intro video shows and the step area lets the pointer through to it.
    bool showVideo = false;
    /// The logo is raised and the background darkened.
    bool offsetZelvoText = false;
    /// Seconds after which the model moves on by itself; absent: the step waits for the user.
    std::optional<double> nextStepAfter;

    bool operator==(const IntroStep&) const = default;

    static const IntroStep& video();
    static const IntroStep& blank();
    static const IntroStep& raiseLogo();
    static const IntroStep& welcome();
};

/// The intro video's player as the model drives it.
class IntroPlayer {
public:
    virtual ~IntroPlayer() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
};

/// Set when the onboarding ends, for the rest of the process: the launch window never shows it again.
bool onboardingFinished();

/// Walks the onboarding's steps on timers of the clock, on the main executor. The timers hold the model weakly
/// and end with it; a timer of a step that was left or restarted meanwhile does nothing.
class IntroModel final : public Platform::ObservableObject, public std::enable_shared_from_this<IntroModel> {
public:
    struct Dependencies {
        std::shared_ptr<Platform::Clock> clock; ///< the system clock when absent
        std::shared_ptr<IntroPlayer> player; ///< none: the video step shows nothing
    };

    /// Starts step 0; the player is not started (the video view does that when it shows).
    static std::shared_ptr<IntroModel> make(Dependencies dependencies);

    static const std::vector<IntroStep>& steps();

    Platform::Published<int> stepIndex;
    std::uint64_t setupGeneration = 0;

    const std::shared_ptr<IntroPlayer>& player() const { return player_; }
    const IntroStep& currentStep() const;

    void setupStep();
    /// next() 0.2 s from now, whatever happens meanwhile.
    void advanceAfterPause();
    void next();
    /// The video's Skip: pauses the player and goes straight to the raised logo (step 1 is left out).
    void skip();
    /// The welcome step's Continue: ends the onboarding for good and hides it. `stepIndex` stays.
    static void continueAction(TNLaunchModel& launchModel);

private:
    explicit IntroModel(Dependencies dependencies);
    void afterDelay(double seconds, std::function<void(IntroModel&)> job);

    std::shared_ptr<IntroPlayer> player_;
    std::shared_ptr<Platform::Clock> clock_;
    std::map<std::uint64_t, Platform::AnyCancellable> pending_;
    std::uint64_t nextPending_ = 0;
};

}
