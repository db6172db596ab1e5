#pragma once

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>
#include <Platform/ObservableObject.h>
#include <Platform/Published.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class UserDefaults;
}

// The launch window's rules that need no toolkit: the store link's border trail, the version label, whether the
// window opens at launch.
namespace TNLaunchWindow {

/// Whether the host shows the launch window at start: true unless "showProjectsWindowAtLaunch" holds a false
/// Boolean.
bool showAtLaunch(const Platform::UserDefaults& defaults);

/// "Version <short> (<build>)"; absent without either (the label is then left out).
std::optional<std::string> versionText(const std::optional<std::string>& shortVersion,
    const std::optional<std::string>& buildNumber);

/// The trail that runs round the store link's border: `trailSegments` segments of `segmentLength` (fractions
/// of the outline) behind a head that laps once every `duration` seconds.
struct BorderPulse {
    double trailWidth = 1.2;
    double segmentLength = 0.003;
    int trailSegments = 50;
    double duration = 3;

    /// One trimmed stroke of the outline, from `start` to `end` (0 <= start <= end <= 1).
    struct Stroke {
        double start;
        double end;
        double opacity;
    };

    /// The lap's fraction at `secondsSinceReferenceDate` (seconds since 2001-01-01 UTC).
    double phase(double secondsSinceReferenceDate) const;
    /// The strokes for `phase`, head first: one per segment, two for a segment that crosses the outline's start.
    std::vector<Stroke> strokes(double phase) const;
    /// Seconds since 2001-01-01 UTC now.
    static double secondsSinceReferenceDate();
};

/// The version label's "copied" state: a click shows it and schedules its own reset 1.0 s later on the clock
/// (a second click within the second does not move the first one's reset). On the main executor.
class CopiedState final : public Platform::ObservableObject, public std::enable_shared_from_this<CopiedState> {
public:
    static std::shared_ptr<CopiedState> make(std::shared_ptr<Platform::Clock> clock);

    Platform::Published<bool> clicked;
    void click();

private:
    explicit CopiedState(std::shared_ptr<Platform::Clock> clock);
    std::shared_ptr<Platform::Clock> clock_;
    std::map<std::uint64_t, Platform::AnyCancellable> resets_;
    std::uint64_t nextReset_ = 0;
};

}
