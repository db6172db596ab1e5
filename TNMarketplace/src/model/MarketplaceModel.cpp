/*
 * Loads the marketplace's projects and publishes them as one list of tiles: the empty project,
 * then the pack files' projects, then the free marketplace projects. A load runs on the main
 * executor with a fetch and a minimum wait side by side, and publishes its result when both have
 * ended. rebuildProjects() joins the stored marketplace projects with the current pack files, both
 * after a load and when the pack publisher reports a change.
 */
#include "TNMarketplace/MarketplaceModel.h"

#include "TNMarketplace/MarketplaceManager.h"

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <Platform/Task.h>
#include <Platform/WhenAll.h>

#include <algorithm>
#include <chrono>

namespace TNMarketplace {

namespace {

// A fetch that answers after 20 ms leaves `loading` true until about 100 ms have passed, while one
// that takes 300 ms is not prolonged.
constexpr std::chrono::nanoseconds minimumLoadingTime = std::chrono::milliseconds(100);

// The two halves of a load as children that report instead of failing, so the load can look at the fetch
// before the wait whichever ended first. A failed fetch still fails its child, which cancels the wait.
Platform::Task<void> fetchInto(MarketplaceManager& fetcher, std::optional<Marketplace>& fetched, std::exception_ptr& failure)
{
    try {
        fetched = co_await fetcher.fetchMarketplace();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// The failure is recorded but not rethrown, so a failed sleep does not fail the pair by itself;
// run() reads it after looking at the fetch.
Platform::Task<void> waitInto(Platform::Clock& clock, std::exception_ptr& failure)
{
    try {
        co_await clock.sleep(minimumLoadingTime);
    } catch (...) {
        failure = std::current_exception();
    }
}

std::vector<Marketplace::Addon> freeProjects(std::vector<Marketplace::Addon> addons)
{
    using Kind = Marketplace::Addon::Kind;
    std::erase_if(addons, [](const auto& addon) { return addon.kind != Kind::project; });
    std::erase_if(addons, [](const auto& addon) { return addon.price != 0; });
    // An id that is present but empty counts as no id, so a free project with "" is dropped as
    // well.
    std::erase_if(addons, [](const auto& addon) { return !addon.zelvoCloudId || addon.zelvoCloudId->empty(); });
    return addons;
}

}

std::shared_ptr<MarketplaceModel> MarketplaceModel::make(std::shared_ptr<Platform::Clock> clock)
{
    return std::shared_ptr<MarketplaceModel>(new MarketplaceModel(clock ? std::move(clock) : Platform::Clock::system()));
}

MarketplaceModel::MarketplaceModel(std::shared_ptr<Platform::Clock> clock)
    : projects(*this, { Addon::emptyProject() })
    , marketplaceProjects(*this, {})
    , error(*this, nullptr)
    , loading(*this, true)
    , fetcher(std::make_shared<MarketplaceManager>())
    , clock_(std::move(clock))
{
}

MarketplaceModel::~MarketplaceModel() = default;

void MarketplaceModel::setPackProjectsChangedPublisher(std::optional<Platform::AnyPublisher<void>> publisher)
{
    packProjectsChangedPublisher_.cancel();
    if (!publisher)
        return;
    // The model owns this subscription, so a strong pointer in the callback would form a cycle and
    // keep the model alive. It is locked again on the main executor because the model may go while
    // the call is queued.
    std::weak_ptr<MarketplaceModel> weak = weak_from_this();
    packProjectsChangedPublisher_ = publisher->sink([weak] {
        if (auto main = Platform::installedMainExecutor())
            main->execute([weak] {
                if (auto model = weak.lock())
                    model->rebuildProjects();
            });
    });
}

Platform::Task<void> MarketplaceModel::load()
{
    // Taken now, not when the task first runs: the window may let the model go before its load starts.
    return run(shared_from_this());
}

// `self` lives in the coroutine's frame, which keeps `model` valid across the suspensions below.
Platform::Task<void> MarketplaceModel::run(std::shared_ptr<MarketplaceModel> self)
{
    MarketplaceModel& model = *self;
    Platform::Executor& main = Platform::mainExecutor();
    co_await Platform::resumeOn(main);
    model.projects = { Addon::emptyProject() };
    model.loading = true;

    std::optional<Marketplace> fetched;
    std::exception_ptr fetchFailure, waitFailure;
    std::vector<Platform::Task<void>> children;
    children.push_back(fetchInto(*model.fetcher, fetched, fetchFailure));
    children.push_back(waitInto(*model.clock_, waitFailure));
    try {
        co_await Platform::whenAll(std::move(children), main);
    } catch (...) {
        // Each child kept its own failure.
    }

    // The fetch's failure goes first: it cancels the wait, so both may be set, and the wait's
    // cancellation would hide the real reason.
    if (std::exception_ptr failure = fetchFailure ? fetchFailure : waitFailure) {
        model.marketplaceProjects = {};
        model.rebuildProjects();
        model.error = failure;
        model.loading = false;
        co_return;
    }
    // The lists are set before `error` and `loading`, so an observer that sees `loading` turn
    // false finds the new tiles in place.
    model.marketplaceProjects = freeProjects(std::move(fetched->addons));
    model.rebuildProjects();
    model.error = nullptr;
    model.loading = false;
}

void MarketplaceModel::rebuildProjects()
{
    std::optional<PackProjectFiles> files;
    if (getPackProjectFiles)
        files = getPackProjectFiles();
    // Built aside and assigned once, so observers see one change. Two pack files and three
    // marketplace projects give six tiles.
    std::vector<Addon> tiles { Addon::emptyProject() };
    if (files)
        for (const auto& file : *files)
            tiles.push_back(Addon::packProject(file));
    for (const auto& addon : marketplaceProjects.value())
        tiles.push_back(addon);
    projects = std::move(tiles);
}

}
