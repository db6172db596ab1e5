#pragma once

#include "TNZelvoILTranspiler/ProcessorProtocol.h"

#include <Platform/ProcessInfo.h>
#include <TNZelvoExtensions/AsyncObjectPool.h>

#include <memory>
#include <mutex>
#include <vector>

namespace TNZelvoILTranspiler {

/// A pool of script hosts for operations: as many hosts as active processors, made together on the
/// pool's first use. Acquiring gives the host returned most recently; callers wait, first come first
/// served, while none is free. Hosts are never discarded by the pool itself.
template<Processor Host>
class ProcessorPool {
public:
    using HostPointer = std::shared_ptr<Host>;

    TNZelvoExtensions::AsyncObjectPool<HostPointer>& pool()
    {
        std::call_once(created_, [this] {
            std::vector<HostPointer> hosts;
            for (int index = 0; index < Platform::activeProcessorCount(); ++index)
                hosts.push_back(std::make_shared<Host>());
            pool_ = std::make_unique<TNZelvoExtensions::AsyncObjectPool<HostPointer>>(std::move(hosts));
        });
        return *pool_;
    }

private:
    std::once_flag created_;
    std::unique_ptr<TNZelvoExtensions::AsyncObjectPool<HostPointer>> pool_;
};

}
