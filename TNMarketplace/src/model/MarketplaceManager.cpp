#include "TNMarketplace/MarketplaceManager.h"

#include "TNMarketplace/MarketplaceSettings.h"

#include <Platform/JSONCoding.h>
#include <Platform/SerialExecutor.h>
#include <Platform/Task.h>
#include <Platform/ThreadPool.h>
#include <Platform/URLError.h>
#include <Platform/URLLoader.h>

#include <exception>
#include <variant>

namespace TNMarketplace {

namespace {

using Platform::URLError;

// The endpoint of the site setting. Only an https origin passes: a path, query, fragment or credentials in
// the setting would change what is asked of whom.
Platform::URL endpoint()
{
    std::string site = marketplaceSiteURL();
    auto url = Platform::URL::parse(site);
    if (!url || url->scheme() != "https" || !url->host() || url->host()->empty() || url->user() || url->password()
        || url->query() || url->fragment() || !(url->percentEncodedPath().empty() || url->percentEncodedPath() == "/"))
        throw URLError(URLError::Code::badURL, "the marketplace site is no https origin: " + site);
    std::string base = url->absoluteString();
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    auto address = Platform::URL::parse(base + "/api/zelvo/addons");
    if (!address)
        throw URLError(URLError::Code::badURL, site);
    return *address;
}

// The loader blocks: transfers run on threads of their own so that neither the manager's queue nor the
// shared pool waits on the network.
Platform::Executor& networkThreads()
{
    // Never destroyed: a static pool would be joined at exit after threads it still depends on are gone.
    static auto* pool = new Platform::ThreadPool(2);
    return *pool;
}

struct TransferAwaiter {
    const Platform::URLRequest& request;
    std::variant<std::monostate, Platform::URLResponse, std::exception_ptr> result {};

    bool await_ready() noexcept { return false; }
    template<typename Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting)
    {
        Platform::Executor* back = Platform::contextOf(awaiting).executor;
        networkThreads().execute([this, awaiting, back] {
            try {
                result.template emplace<1>(Platform::URLLoader::load(request));
            } catch (...) {
                result.template emplace<2>(std::current_exception());
            }
            back->resume(awaiting);
        });
    }
    Platform::URLResponse await_resume()
    {
        if (result.index() == 2)
            std::rethrow_exception(std::get<2>(result));
        return std::move(std::get<1>(result));
    }
};

}

MarketplaceManager::MarketplaceManager()
    : queue_(std::make_unique<Platform::SerialExecutor>())
{
}

MarketplaceManager::~MarketplaceManager() = default;

Platform::Task<Marketplace> MarketplaceManager::fetchMarketplace()
{
    co_await Platform::resumeOn(*queue_);
    Platform::URLRequest request(endpoint());
    request.allowedSchemes = { "https" };
    request.stopToken = co_await Platform::currentStopToken();
    // A named awaiter: g++ 12 destroys some temporaries of a co_await expression twice.
    TransferAwaiter transfer { request };
    Platform::URLResponse response = co_await transfer;
    if (response.statusCode != 200)
        throw URLError(URLError::Code::badServerResponse);
    co_return Platform::JSONDecoder().decode<Marketplace>(response.data);
}

}
