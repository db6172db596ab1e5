#pragma once

// Live GraphQL subscriptions as asynchronous streams. Both calls open the subscription at once and never
// throw: every failure ends the stream with its error (GraphQLFailure for an error answer or a client
// failure). Ending a stream from the consumer's side (cancelling the reading task, or dropping the stream)
// ends the subscription at the server. Connection states are passed on as they happen; nothing is added.

#include "QZCloudLink/GraphQL.h"

#include <Platform/AsyncStream.h>
#include <Platform/TaskHandle.h>

#include <variant>

namespace QZCloudLink {

namespace SubscriptionEvents {
template<typename T>
struct Data {
    T value;
};
struct Connecting { };
struct Connected { };
struct Disconnected { };
}

template<typename T>
using SubscriptionEvent = std::variant<SubscriptionEvents::Data<T>, SubscriptionEvents::Connecting, SubscriptionEvents::Connected,
    SubscriptionEvents::Disconnected>;

namespace detail {

/// What the real-time connection reports: a state, or one message's data.
struct RealtimeEvent {
    enum class Kind { connecting, connected, disconnected, data };
    Kind kind;
    Platform::JSON data;
};

Platform::AsyncStream<RealtimeEvent> openSubscription(std::string document, std::optional<Platform::JSON> variables);

template<typename T>
Platform::Task<void> forwardEvents(Platform::AsyncStream<RealtimeEvent> events, typename Platform::AsyncStream<SubscriptionEvent<T>>::Continuation out)
{
    try {
        while (auto event = co_await events.next()) {
            switch (event->kind) {
            case RealtimeEvent::Kind::connecting: out.yield(SubscriptionEvents::Connecting {}); break;
            case RealtimeEvent::Kind::connected: out.yield(SubscriptionEvents::Connected {}); break;
            case RealtimeEvent::Kind::disconnected: out.yield(SubscriptionEvents::Disconnected {}); break;
            case RealtimeEvent::Kind::data: out.yield(SubscriptionEvents::Data<T> { decodeGraphQL<T>(event->data) }); break;
            }
        }
        out.finish();
    } catch (const Platform::CancellationError&) {
        // The consumer ended the stream; dropping `events` ends the subscription.
    } catch (...) {
        out.finish(std::current_exception());
    }
}

template<typename T>
Platform::Task<void> forwardValues(Platform::AsyncStream<SubscriptionEvent<T>> events, typename Platform::AsyncStream<T>::Continuation out)
{
    try {
        while (auto event = co_await events.next())
            if (auto* data = std::get_if<SubscriptionEvents::Data<T>>(&*event))
                out.yield(std::move(data->value));
        out.finish();
    } catch (const Platform::CancellationError&) {
    } catch (...) {
        out.finish(std::current_exception());
    }
}

}

/// Connection states and decoded values, in order.
template<typename T>
Platform::AsyncStream<SubscriptionEvent<T>> subscribeEvents(std::string document, std::optional<GraphQLVariables> variables = std::nullopt)
{
    std::optional<Platform::JSON> json;
    if (variables) {
        json = Platform::JSON::object();
        for (auto& [name, value] : *variables)
            (*json)[name] = std::move(value);
    }
    auto [stream, continuation] = Platform::AsyncStream<SubscriptionEvent<T>>::make();
    auto reading = Platform::spawn(detail::forwardEvents<T>(detail::openSubscription(std::move(document), std::move(json)), continuation));
    continuation.onTermination([reading]() mutable { reading.cancel(); });
    return std::move(stream);
}

/// The decoded values alone.
template<typename T>
Platform::AsyncStream<T> subscribe(std::string document, std::optional<GraphQLVariables> variables = std::nullopt)
{
    auto [stream, continuation] = Platform::AsyncStream<T>::make();
    auto reading = Platform::spawn(detail::forwardValues<T>(subscribeEvents<T>(std::move(document), std::move(variables)), continuation));
    continuation.onTermination([reading]() mutable { reading.cancel(); });
    return std::move(stream);
}

}
