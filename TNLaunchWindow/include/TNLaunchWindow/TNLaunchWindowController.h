#pragma once

#include "TNLaunchWindow/IntroModel.h"
#include "TNLaunchWindow/TNLaunchModel.h"

#include <QZDroplex/DroplexModel.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace Platform {
class UserDefaults;
}

namespace QZDroplex {
class Sounds;
}

namespace TNLaunchWindow {

class TNLaunchWindow;

/// What the host shows at start: makes the launch model, the game model and the launch window, turns
/// Control-W and closing into game calls, and tells whether the window opens at launch. Held by the host;
/// the game's exit action holds it weakly. Used on the GUI thread, with the main executor on its event loop.
class TNLaunchWindowController final : public std::enable_shared_from_this<TNLaunchWindowController> {
public:
    struct Options {
        /// The host's short version and build number; without them the version label is left out.
        std::optional<std::string> shortVersion;
        std::optional<std::string> buildNumber;
        std::shared_ptr<Platform::Clock> clock; ///< the system clock when absent
        std::shared_ptr<Platform::UserDefaults> defaults; ///< the standard store when absent
        QZDroplex::DroplexModel::Dependencies game; ///< its clock is `clock` when absent
        std::shared_ptr<QZDroplex::Sounds> sounds; ///< the shared sounds when absent
        /// The intro video's player for each onboarding shown; the library's video when absent.
        std::function<std::shared_ptr<IntroPlayer>()> introPlayer;
    };

    static std::shared_ptr<TNLaunchWindowController> make(Options options = {});
    ~TNLaunchWindowController();

    /// The launch model. The host may replace it: the exit action then uses the new one, while the views keep
    /// the one they were made with.
    std::shared_ptr<TNLaunchModel> model;
    const std::shared_ptr<QZDroplex::DroplexModel>& droplexModel() const { return droplexModel_; }

    TNLaunchWindow& window() const { return *window_; }
    /// Shows the window (centred the first time), raised and taking focus.
    void showWindow();
    /// Ends any game (the game returns to hidden, its timers stop), then closes the window. It can be shown again.
    void close();
    /// True unless the user defaults hold a false Boolean under "showProjectsWindowAtLaunch".
    bool showAtLaunch() const;

    const Options& options() const { return options_; }
    /// A player for a new onboarding.
    std::shared_ptr<IntroPlayer> makeIntroPlayer() const;

private:
    explicit TNLaunchWindowController(Options options);
    void setUp();

    Options options_;
    std::shared_ptr<QZDroplex::DroplexModel> droplexModel_;
    std::unique_ptr<TNLaunchWindow> window_;
    bool centred_ = false;
};

}
