#pragma once

#include "Platform/Cancellable.h"

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace Platform {

/// The value of a publisher of `void`: a bare signal.
struct Void {
    friend bool operator==(Void, Void) { return true; }
};

/// How a stream ends: finished, or failed with an error.
struct Completion {
    /// Null when the stream finished normally.
    std::exception_ptr failure;

    static Completion finished() { return {}; }
    static Completion failed(std::exception_ptr error) { return { std::move(error) }; }
    bool isFailure() const { return failure != nullptr; }
};

/// The type a publisher of T delivers: T itself, or Void for a publisher of `void`.
template<class T>
using ValueOf = std::conditional_t<std::is_void_v<T>, Void, T>;

template<class T>
struct Subscriber {
    std::function<void(const ValueOf<T>&)> receiveValue;
    std::function<void(const Completion&)> receiveCompletion;
};

template<class T>
class AnyPublisher;

namespace detail {

template<class V, class F>
std::function<void(const V&)> valueReceiver(F&& receive)
{
    if constexpr (std::is_invocable_v<std::decay_t<F>&, const V&>)
        return std::function<void(const V&)>(std::forward<F>(receive));
    else {
        static_assert(std::is_invocable_v<std::decay_t<F>&>, "a receiver takes the value, or nothing for a signal");
        return [receive = std::forward<F>(receive)](const V&) mutable { receive(); };
    }
}

}

/// sink, map, filter and type erasure for every publisher; `Derived` provides
/// `AnyCancellable subscribe(Subscriber<T>) const` and `AnyPublisher<T> eraseToAnyPublisher() const`.
///
/// Delivery is synchronous, on the thread that sends. A subscriber's closures are never run by two threads
/// at once. Cancelling from another thread waits for a delivery to that subscriber in progress, so once
/// cancel() (or the token's destruction) returns no closure of it runs any more; a subscriber may also
/// cancel itself, subscribe others or send from inside its own closure. Completion ends a stream: later
/// values are dropped and late subscribers receive the completion at once.
template<class Derived, class T>
class PublisherOperators {
public:
    using Value = ValueOf<T>;

    /// Calls `receiveValue` with each value (or with nothing, for a signal) until the token is destroyed.
    template<class F>
    [[nodiscard]] AnyCancellable sink(F&& receiveValue, std::function<void(const Completion&)> receiveCompletion = {}) const
    {
        return derived().subscribe(Subscriber<T> {
            detail::valueReceiver<Value>(std::forward<F>(receiveValue)), std::move(receiveCompletion) });
    }

    /// A publisher of `transform(value)` for each value.
    template<class F>
    auto map(F transform) const
    {
        using U = std::invoke_result_t<F&, const Value&>;
        static_assert(!std::is_void_v<U>, "map needs a transform that returns a value");
        return AnyPublisher<U>([upstream = derived().eraseToAnyPublisher(), transform](Subscriber<U> downstream) {
            return upstream.subscribe(Subscriber<T> {
                [transform, receive = std::move(downstream.receiveValue)](const Value& value) { receive(transform(value)); },
                std::move(downstream.receiveCompletion) });
        });
    }

    /// A publisher of the values for which `isIncluded(value)` holds.
    template<class P>
    AnyPublisher<T> filter(P isIncluded) const
    {
        return AnyPublisher<T>([upstream = derived().eraseToAnyPublisher(), isIncluded](Subscriber<T> downstream) {
            return upstream.subscribe(Subscriber<T> {
                [isIncluded, receive = std::move(downstream.receiveValue)](const Value& value) {
                    if (isIncluded(value))
                        receive(value);
                },
                std::move(downstream.receiveCompletion) });
        });
    }

private:
    const Derived& derived() const { return static_cast<const Derived&>(*this); }
};

/// A publisher whose concrete kind is hidden; a cheap value to copy. It keeps its source alive.
template<class T>
class AnyPublisher : public PublisherOperators<AnyPublisher<T>, T> {
public:
    using SubscribeFunction = std::function<AnyCancellable(Subscriber<T>)>;

    explicit AnyPublisher(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) { }

    AnyCancellable subscribe(Subscriber<T> subscriber) const
    {
        if (!subscriber.receiveValue)
            subscriber.receiveValue = [](const ValueOf<T>&) { };
        return subscribe_(std::move(subscriber));
    }
    AnyPublisher eraseToAnyPublisher() const { return *this; }

private:
    SubscribeFunction subscribe_;
};

}
