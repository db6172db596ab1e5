#include "TNElement/PackLoader.h"

#include "TNElement/Pack.h"
#include "TNElement/PackKey.h"
#include "TNElement/TNDevError.h"

#include <TNZelvoExtensions/OperationQueueSettings.h>

#include <Platform/Diagnostics.h>

namespace TNElement {

PackLoadOperation::PackLoadOperation(Platform::URL url, TNZelvoExtensions::EncryptionKey encryptionKey)
    : encryptionKey_(std::move(encryptionKey))
    , url_(std::move(url))
{
}

void PackLoadOperation::execute()
{
    try {
        pack_ = Pack::load(url_, encryptionKey_);
    } catch (...) {
        error_ = std::current_exception();
        // The error texts name parts and paths, never the key.
        Platform::printLine("FAILED TO LOAD PACK! " + elementErrorDescription(error_) + " " + url_.absoluteString());
    }
    finish();
}

std::vector<std::shared_ptr<Pack>> PackLoader::loadPacksFrom(const std::vector<PackLocation>& locations) const
{
    if (locations.empty())
        return {};
    std::optional<TNZelvoExtensions::EncryptionKey> builtIn;
    std::vector<std::shared_ptr<PackLoadOperation>> operations;
    for (const auto& location : locations) {
        if (!location.encryptionKey && !builtIn)
            builtIn = packKey();
        const auto& key = location.encryptionKey ? *location.encryptionKey : *builtIn;
        operations.push_back(std::shared_ptr<PackLoadOperation>(new PackLoadOperation(location.url, key)));
    }
    auto& queue = TNZelvoExtensions::packLoaderQueue();
    if (queue.isCurrent()) {
        // Waiting here for operations of the queue this thread is serving could wait for ever.
        for (const auto& operation : operations)
            operation->start();
    } else {
        std::vector<std::shared_ptr<Platform::Operation>> added(operations.begin(), operations.end());
        queue.addOperations(added, Platform::OperationQueue::WaitUntilFinished::no);
        // The queue starts the loads in order, so the last ones end last: waiting for them first wakes this
        // thread about once, not once per pack.
        for (auto operation = operations.rbegin(); operation != operations.rend(); ++operation)
            (*operation)->waitUntilFinished();
    }
    std::vector<std::shared_ptr<Pack>> packs;
    for (const auto& operation : operations) {
        if (operation->pack())
            packs.push_back(operation->pack());
    }
    return packs;
}

}
