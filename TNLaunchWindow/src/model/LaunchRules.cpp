/*
 * Holds the launch window's small rules: whether the window shows at launch, the version text, the
 * pulsing border's geometry and the short-lived "clicked" state. A time becomes a phase in [0, 1),
 * and the phase becomes fading pieces of the outline, so drawing depends on the clock alone.
 * CopiedState must be owned by a shared_ptr, which make ensures, because click takes a weak
 * reference to itself.
 */
#include "TNLaunchWindow/LaunchRules.h"

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <Platform/UserDefaults.h>

#include <chrono>
#include <cmath>

namespace TNLaunchWindow {

bool showAtLaunch(const Platform::UserDefaults& defaults)
{
    // Only a stored boolean false turns the window off; a missing value or one of another type
    // counts as true.
    auto value = defaults.object("showProjectsWindowAtLaunch");
    return !(value && value->is_boolean() && !value->get<bool>());
}

std::optional<std::string> versionText(const std::optional<std::string>& shortVersion,
    const std::optional<std::string>& buildNumber)
{
    if (!shortVersion || !buildNumber)
        return std::nullopt;
    return "Version " + *shortVersion + " (" + *buildNumber + ")";
}

namespace {

// Into [0, 1): the fractional part, keeping its sign, raised by 1 when negative.
double wrapped(double value)
{
    // fmod keeps the sign, so -0.25 stays -0.25 here and the next line turns it into 0.75.
    double fraction = std::fmod(value, 1.0);
    return fraction < 0 ? fraction + 1 : fraction;
}

}

double BorderPulse::phase(double secondsSinceReferenceDate) const
{
    return wrapped(secondsSinceReferenceDate / duration);
}

std::vector<BorderPulse::Stroke> BorderPulse::strokes(double phase) const
{
    std::vector<Stroke> result;
    result.reserve(std::size_t(trailSegments) + 1);
    for (int index = 0; index < trailSegments; ++index) {
        const double fade = 1 - double(index) / trailSegments;
        const double rawEnd = phase - segmentLength * index;
        const double end = wrapped(rawEnd);
        const double start = wrapped(rawEnd - segmentLength);
        // A piece that crosses the seam is split in two with the same fade: an end of 0.05 and a
        // length of 0.1 give 0.95 to 1 and 0 to 0.05.
        if (start <= end) {
            result.push_back({ start, end, fade });
        } else {
            result.push_back({ start, 1, fade });
            result.push_back({ 0, end, fade });
        }
    }
    return result;
}

double BorderPulse::secondsSinceReferenceDate()
{
    constexpr double unixToReference = 978307200; // 2001-01-01T00:00:00Z
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() - unixToReference;
}

std::shared_ptr<CopiedState> CopiedState::make(std::shared_ptr<Platform::Clock> clock)
{
    return std::shared_ptr<CopiedState>(new CopiedState(std::move(clock)));
}

CopiedState::CopiedState(std::shared_ptr<Platform::Clock> clock)
    : clicked(*this, false)
    , clock_(clock ? std::move(clock) : Platform::Clock::system())
{
}

void CopiedState::click()
{
    clicked = true;
    const std::uint64_t key = nextReset_++;
    // The pending reset holds the state weakly, so a waiting timer does not keep it alive.
    std::weak_ptr<CopiedState> weak = weak_from_this();
    resets_[key] = clock_->schedule(std::chrono::seconds(1), Platform::mainExecutor(), [weak, key] {
        if (auto state = weak.lock()) {
            state->clicked = false;
            state->resets_.erase(key);
        }
    });
}

}
