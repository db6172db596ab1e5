#include "TNZelvoIL/TNZelvoIL.h"

#include <atomic>

namespace TNZelvoIL {

namespace {

// Atomic, so that replacing the configuration never tears a reader's copy of the pointer.
std::atomic<std::shared_ptr<TNZelvoIL>>& storage()
{
    static std::atomic<std::shared_ptr<TNZelvoIL>> configuration { std::make_shared<TNZelvoIL>() };
    return configuration;
}

}

std::shared_ptr<TNZelvoIL> TNZelvoIL::shared()
{
    return storage().load();
}

void TNZelvoIL::setShared(std::shared_ptr<TNZelvoIL> configuration)
{
    storage().store(configuration ? std::move(configuration) : std::make_shared<TNZelvoIL>());
}

}
