#include "Platform/Cancellable.h"

#include <mutex>

namespace Platform {

namespace {

class CancelFunction final : public Cancellable {
public:
    explicit CancelFunction(std::function<void()> cancel) : m_cancel(std::move(cancel)) { }

    void cancel() override
    {
        std::function<void()> cancel;
        {
            std::lock_guard lock(m_mutex);
            cancel.swap(m_cancel);
        }
        if (cancel)
            cancel();
    }

private:
    std::mutex m_mutex;
    std::function<void()> m_cancel;
};

}

AnyCancellable::AnyCancellable(std::function<void()> cancel)
    : m_target(std::make_shared<CancelFunction>(std::move(cancel)))
{
}

}
