/*
 * Wraps a plain function as the target of an AnyCancellable, so that cancelling calls it at most
 * once, whichever threads ask.
 */
#include "Platform/Cancellable.h"

#include <mutex>

namespace Platform {

namespace {

class CancelFunction final : public Cancellable {
public:
    explicit CancelFunction(std::function<void()> cancel) : cancel_(std::move(cancel)) { }

    void cancel() override
    {
        std::function<void()> cancel;
        {
            std::lock_guard lock(mutex_);
            // Emptying the member first lets the function run unlocked, and a nested cancel finds
            // nothing to call.
            cancel.swap(cancel_);
        }
        if (cancel)
            cancel();
    }

private:
    std::mutex mutex_;
    std::function<void()> cancel_;
};

}

AnyCancellable::AnyCancellable(std::function<void()> cancel)
    : target_(std::make_shared<CancelFunction>(std::move(cancel)))
{
}

}
