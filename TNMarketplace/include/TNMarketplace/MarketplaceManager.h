#pragma once

#include "TNMarketplace/Marketplace.h"

#include <Platform/Forward.h>

#include <memory>

namespace TNMarketplace {

/// The client of the marketplace web service. Its calls run on a serial queue of its own and hold no state
/// between them, so overlapping calls are independent requests.
class MarketplaceManager {
public:
    MarketplaceManager();
    /// Waits for work still queued on the manager's queue.
    ~MarketplaceManager();
    MarketplaceManager(const MarketplaceManager&) = delete;
    MarketplaceManager& operator=(const MarketplaceManager&) = delete;

    /// GETs "<marketplaceSiteURL>/api/zelvo/addons" (https only, redirects included; no header, body or query
    /// of its own; the first page only) and decodes the reply. The awaiting task resumes on its own executor.
    /// Throws Platform::URLError: badURL when the setting is no https origin without a path (nothing is sent),
    /// badServerResponse for any status but 200 (whatever the body), the loader's own error unchanged for a
    /// failed transfer (cancelled when the awaiting task is cancelled); Platform::DecodingError for a reply
    /// that does not decode.
    Platform::Task<Marketplace> fetchMarketplace();

private:
    std::unique_ptr<Platform::SerialExecutor> queue_;
};

}
