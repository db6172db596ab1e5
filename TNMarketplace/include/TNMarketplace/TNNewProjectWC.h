#pragma once

#include "TNMarketplace/MarketplaceModel.h"

#include <TNZelvoExtensions/TNProjectFiles.h>

#include <Platform/Forward.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNMarketplace {

class MarketplacePictures;
class TNNewProjectWindow;

/// The New Project window's controller, held by the host: it owns the window's model and the window
/// (`TNNewProjectWindow`, made with the controller; the Qt application object must exist), and reports the
/// user's choice through the host's callbacks. An unset callback makes its action do nothing. Main thread only.
class TNNewProjectWC final : public std::enable_shared_from_this<TNNewProjectWC> {
public:
    /// Timed work of the model and the window runs on `clock` (the system clock when none is given).
    static std::shared_ptr<TNNewProjectWC> make(std::shared_ptr<Platform::Clock> clock = nullptr);
    /// Closes and deletes the window (without reporting `windowClosed`).
    ~TNNewProjectWC();
    TNNewProjectWC(const TNNewProjectWC&) = delete;
    TNNewProjectWC& operator=(const TNNewProjectWC&) = delete;

    /// Start from a marketplace project, given its cloud identifier; none starts an empty project. The
    /// identifier comes from the marketplace service unchanged: it is untrusted text, never a path, and must be
    /// escaped by whoever puts it in a URL.
    std::function<void(const std::optional<std::string>& zelvoCloudId)> openCloudProject;
    /// Start from this project file of an installed pack (the record as the host listed it).
    std::function<void(const TNZelvoExtensions::TNProjectFile&)> openPackProject;
    /// The installed packs' project files, in display order.
    std::function<std::vector<TNZelvoExtensions::TNProjectFile>()> getPackProjectFiles;
    /// The window is closing and no project was opened from it.
    std::function<void()> windowClosed;

    const std::shared_ptr<MarketplaceModel> model;
    /// Whether closing the window reports `windowClosed`; cleared for good by the first opened tile.
    bool triggerWindowClosedEvent = true;

    TNNewProjectWindow& window() const { return *window_; }
    /// Shows the window (centred on its screen the first time) and gives it the keyboard focus.
    void showWindow();

    /// The window is closing: reports `windowClosed` when `triggerWindowClosedEvent` is set.
    void windowWillClose();
    /// Starts a load of the model on the main executor and returns before it runs.
    void refresh();
    /// Opens "<marketplace site>/zelvo/projects" in the user's browser.
    void visitMarketplace();
    /// Rebuilds the model's tiles at each event of `publisher` (sent on any thread); replaces the publisher
    /// set before, and none stops the rebuilds.
    void setPackProjectsChangedPublisher(std::optional<Platform::AnyPublisher<void>> publisher);

private:
    explicit TNNewProjectWC(std::shared_ptr<Platform::Clock> clock);
    void wire();

    TNNewProjectWindow* window_ = nullptr;
};

}
