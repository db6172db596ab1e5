#pragma once

#include "TNMarketplace/Marketplace.h"

#include <Platform/Cancellable.h>
#include <Platform/Published.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TNMarketplace {

class MarketplaceManager;

/// The state behind the New Project window: its tiles (the empty project, the installed packs' projects and
/// the marketplace's free projects) and whether the marketplace is loading or failed. Its fields are written
/// on the main executor only; observers of the published fields hear each write there.
class MarketplaceModel final : public Platform::ObservableObject, public std::enable_shared_from_this<MarketplaceModel> {
public:
    using Addon = Marketplace::Addon;
    using PackProjectFiles = std::vector<TNZelvoExtensions::TNProjectFile>;

    /// The initial state: one Empty Project tile, loading. Timed work uses `clock` (the system clock when
    /// none is given).
    static std::shared_ptr<MarketplaceModel> make(std::shared_ptr<Platform::Clock> clock = nullptr);
    ~MarketplaceModel();

    /// The tiles in display order; always begins with exactly one Empty Project tile.
    Platform::Published<std::vector<Addon>> projects;
    /// The free marketplace projects of the last load; empty after a failed one.
    Platform::Published<std::vector<Addon>> marketplaceProjects;
    /// The failure of the last load; null after one that succeeded.
    Platform::Published<std::exception_ptr> error;
    Platform::Published<bool> loading;

    /// Called by the grid with the tile the user opened; the model never calls it.
    std::function<void(const Addon&)> openProject;
    /// The installed packs' projects; unset, or answering none, gives no pack tiles.
    std::function<std::optional<PackProjectFiles>()> getPackProjectFiles;
    const std::shared_ptr<MarketplaceManager> fetcher;

    /// Follows the host's signal that the packs' projects changed (sent on any thread): each signal posts a
    /// rebuild to the main executor, which runs only while the model exists. Replaces, and so cancels, the
    /// subscription made before; none clears it.
    void setPackProjectsChangedPublisher(std::optional<Platform::AnyPublisher<void>> publisher);
    bool followsPackProjectsChanged() const { return static_cast<bool>(packProjectsChangedPublisher_); }

    /// Lists the Empty Project tile alone and loads the marketplace: the fetch and a wait of 0.1 s on the
    /// model's clock run together, so `loading` stays true at least that long; then the free projects with a
    /// cloud identifier are listed after the pack tiles. Never fails: a failure (the task's cancellation
    /// included) ends in `error`, with the marketplace tiles gone. Runs on the main executor, whatever the
    /// caller's. Loads are not serialised: the last one to end sets the state.
    Platform::Task<void> load();

    /// `projects` <- a new Empty Project tile, the pack tiles (in the order given) and `marketplaceProjects`.
    /// On the main executor.
    void rebuildProjects();

    /// The clock the model's timed work runs on; the window's timers use it too.
    const std::shared_ptr<Platform::Clock>& clock() const { return clock_; }

private:
    explicit MarketplaceModel(std::shared_ptr<Platform::Clock> clock);
    static Platform::Task<void> run(std::shared_ptr<MarketplaceModel> self);

    std::shared_ptr<Platform::Clock> clock_;
    Platform::AnyCancellable packProjectsChangedPublisher_;
};

}
