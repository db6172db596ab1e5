#pragma once
// Operators that keep per-subscriber state: each subscriber of the returned publisher starts its own count or
// its own memory of the last value.

#include "Platform/Publisher.h"

#include <cstddef>
#include <optional>

namespace Platform {

/// The publisher's values less the first `count` each subscriber would receive (for a field's publisher,
/// `dropFirst(field.publisher())` skips the current value delivered on subscription).
template<class T>
AnyPublisher<T> dropFirst(AnyPublisher<T> upstream, std::size_t count = 1)
{
    return AnyPublisher<T>([upstream = std::move(upstream), count](Subscriber<T> downstream) {
        return upstream.subscribe(Subscriber<T> {
            [remaining = count, receive = std::move(downstream.receiveValue)](const ValueOf<T>& value) mutable {
                if (remaining > 0) {
                    --remaining;
                    return;
                }
                receive(value);
            },
            std::move(downstream.receiveCompletion) });
    });
}

/// The publisher's values less those equal (`==`) to the one passed just before; the first always passes.
template<class T>
AnyPublisher<T> removeDuplicates(AnyPublisher<T> upstream)
{
    return AnyPublisher<T>([upstream = std::move(upstream)](Subscriber<T> downstream) {
        return upstream.subscribe(Subscriber<T> {
            [last = std::optional<ValueOf<T>>(), receive = std::move(downstream.receiveValue)](const ValueOf<T>& value) mutable {
                if (last && *last == value)
                    return;
                last = value;
                receive(value);
            },
            std::move(downstream.receiveCompletion) });
    });
}

}
