#include "TNZelvoIL/TNZelvoIL.h"

#include <mutex>

namespace TNZelvoIL {

namespace {

// The pointer is guarded so that replacing the configuration never tears a reader's copy of it.
struct SharedConfiguration {
    std::mutex mutex;
    std::shared_ptr<TNZelvoIL> configuration = std::make_shared<TNZelvoIL>();
};

SharedConfiguration& storage()
{
    static SharedConfiguration shared;
    return shared;
}

}

std::shared_ptr<TNZelvoIL> TNZelvoIL::shared()
{
    auto& shared = storage();
    std::lock_guard lock(shared.mutex);
    return shared.configuration;
}

void TNZelvoIL::setShared(std::shared_ptr<TNZelvoIL> configuration)
{
    auto replacement = configuration ? std::move(configuration) : std::make_shared<TNZelvoIL>();
    auto& shared = storage();
    std::lock_guard lock(shared.mutex);
    shared.configuration.swap(replacement);
}

}
