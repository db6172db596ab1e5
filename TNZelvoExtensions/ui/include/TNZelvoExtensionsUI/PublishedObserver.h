#pragma once

#include "TNZelvoExtensionsUI/JobRelay.h"

#include "Platform/Cancellable.h"
#include "Platform/Publisher.h"

#include <QObject>

#include <functional>
#include <memory>

namespace TNZelvoExtensionsUI {

namespace detail {

/// Keeps one subscription for the life of its parent and runs each delivery on the parent's thread.
class ObservationHolder : public JobRelay {
public:
    explicit ObservationHolder(QObject& receiver);
    ~ObservationHolder() override;

    void keep(Platform::AnyCancellable token) { token_ = std::move(token); }
    /// Runs `call` now when on this object's thread, otherwise queued to it; dropped once this object is gone.
    void deliver(std::function<void()> call);

private:
    Platform::AnyCancellable token_;
};

}

/// Delivers every value of `publisher` to `receive` on `receiver`'s thread (at once when sent on that thread,
/// queued from others) until `receiver` is destroyed; a value still queued then is dropped. Deleting the
/// returned object stops the delivery earlier. Call on `receiver`'s thread.
template<class T, class F>
QObject* observe(QObject& receiver, const Platform::AnyPublisher<T>& publisher, F receive)
{
    auto* holder = new detail::ObservationHolder(receiver);
    auto shared = std::make_shared<F>(std::move(receive));
    // The subscription ends in the holder's destructor, which waits for a delivery in progress: the raw
    // pointer is never used after the holder is gone.
    holder->keep(publisher.sink([holder, shared](const Platform::ValueOf<T>& value) {
        holder->deliver([shared, value] { (*shared)(value); });
    }));
    return holder;
}

}
