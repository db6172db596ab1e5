/*
 * Runs the onboarding as a chain of timers: entering a step schedules its delay, the delay's end
 * schedules a short pause, and the pause's end enters the next step, until one without a delay is
 * reached. Each entry raises a generation number, by which a delay finds out that its step was
 * left meanwhile. The pending timers belong to the model and refer back to it weakly. Whether the
 * onboarding has ended is kept outside the models, for the whole process.
 */
#include "TNLaunchWindow/IntroModel.h"

#include "TNLaunchWindow/TNLaunchModel.h"

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <Platform/UUID.h>

#include <atomic>
#include <chrono>

namespace TNLaunchWindow {

namespace {

std::atomic<bool> finished { false };

Platform::Clock::Duration seconds(double value)
{
    return std::chrono::duration_cast<Platform::Clock::Duration>(std::chrono::duration<double>(value));
}

IntroStep makeStep(std::optional<std::string> title, std::optional<std::string> description,
    std::optional<std::string> buttonTitle, bool showVideo, bool offsetZelvoText, std::optional<double> nextStepAfter)
{
    return IntroStep { Platform::UUID::random().uuidString(), std::move(title), std::move(description),
        std::move(buttonTitle), showVideo, offsetZelvoText, nextStepAfter };
}

}

// Function-local statics: made on first use, once, also when two threads get there together.
const IntroStep& IntroStep::video()
{
    static const IntroStep step = makeStep({}, {}, {}, true, false, 8.5);
    return step;
}

const IntroStep& IntroStep::blank()
{
    static const IntroStep step = makeStep({}, {}, {}, false, false, 0.25);
    return step;
}

const IntroStep& IntroStep::raiseLogo()
{
    static const IntroStep step = makeStep({}, {}, {}, false, true, 0.5);
    return step;
}

const IntroStep& IntroStep::welcome()
{
    static const IntroStep step = makeStep("Welcome to Tavrin Zelvo", "Your next gen website builder for macOS.",
        "Continue", false, true, std::nullopt);
    return step;
}

bool onboardingFinished()
{
    return finished.load();
}

const std::vector<IntroStep>& IntroModel::steps()
{
    // Copies of the four constants, ids included, so an entry still equals the definition it came
    // from.
    static const std::vector<IntroStep> all { IntroStep::video(), IntroStep::blank(), IntroStep::raiseLogo(),
        IntroStep::welcome() };
    return all;
}

std::shared_ptr<IntroModel> IntroModel::make(Dependencies dependencies)
{
    std::shared_ptr<IntroModel> model(new IntroModel(std::move(dependencies)));
    // Not done in the constructor: weak_from_this() is empty until a shared_ptr owns the model,
    // and the first timer would find no model.
    model->setupStep();
    return model;
}

IntroModel::IntroModel(Dependencies dependencies)
    : stepIndex(*this, 0)
    , player_(std::move(dependencies.player))
    , clock_(dependencies.clock ? dependencies.clock : Platform::Clock::system())
{
}

const IntroStep& IntroModel::currentStep() const
{
    const auto& all = steps();
    const int index = stepIndex.value();
    // Keeps the index in range: -1 gives step 0, and 4 gives step 3, the welcome.
    return all.at(index < 0 ? 0 : std::min<std::size_t>(index, all.size() - 1));
}

void IntroModel::afterDelay(double delay, std::function<void(IntroModel&)> job)
{
    const std::uint64_t key = nextPending_++;
    pending_[key] = clock_->schedule(seconds(delay), Platform::mainExecutor(),
        [weak = weak_from_this(), key, job = std::move(job)] {
            // Holds the model until the job is done and its entry is erased.
            auto self = weak.lock();
            if (!self)
                return;
            job(*self);
            self->pending_.erase(key);
        });
}

void IntroModel::setupStep()
{
    const std::uint64_t generation = ++setupGeneration;
    const auto& after = currentStep().nextStepAfter;
    if (!after)
        return;
    afterDelay(*after, [generation](IntroModel& model) {
        // After a skip at 3 s the generation is 2, so the video's timer, made with 1, does nothing
        // at 8.5 s.
        if (model.setupGeneration == generation)
            model.advanceAfterPause();
    });
}

void IntroModel::advanceAfterPause()
{
    afterDelay(0.2, [](IntroModel& model) { model.next(); });
}

void IntroModel::next()
{
    stepIndex = stepIndex.value() + 1;
    setupStep();
}

void IntroModel::skip()
{
    if (player_)
        player_->pause();
    // The index of the raised logo in steps().
    stepIndex = 2;
    setupStep();
}

void IntroModel::continueAction(TNLaunchModel& launchModel)
{
    // Set before the flag is published, so that whoever reacts to the change already finds the
    // onboarding finished.
    finished.store(true);
    launchModel.showOnboarding = false;
}

}
