#pragma once

#include "Platform/detail/SubjectCore.h"

namespace Platform {

/// Delivers each value sent to the subscribers present at that moment; keeps no value.
/// Safe to use from any thread; see PublisherOperators for the delivery rules.
template<class T>
class PassthroughSubject : public PublisherOperators<PassthroughSubject<T>, T> {
public:
    using Value = ValueOf<T>;

    PassthroughSubject() = default;
    PassthroughSubject(const PassthroughSubject&) = delete;
    PassthroughSubject& operator=(const PassthroughSubject&) = delete;

    void send(const Value& value) const
    {
        if (auto* core = core_.ifMade())
            core->send(value);
    }
    void send() const
        requires std::is_void_v<T>
    {
        if (auto* core = core_.ifMade())
            core->send(Void {});
    }
    /// False while nothing has subscribed or asked for the publisher: a value made only to be sent can then be
    /// skipped.
    bool mayHaveSubscribers() const { return core_.ifMade() != nullptr; }
    /// Ends the stream; later sends are ignored.
    void send(const Completion& completion) const { core().send(completion); }

    AnyCancellable subscribe(Subscriber<T> subscriber) const { return core().subscribe(std::move(subscriber)); }
    AnyPublisher<T> eraseToAnyPublisher() const
    {
        return AnyPublisher<T>([core = core_.shared(makeCore)](Subscriber<T> subscriber) { return core->subscribe(std::move(subscriber)); });
    }

private:
    static std::shared_ptr<detail::SubjectCore<T>> makeCore() { return std::make_shared<detail::SubjectCore<T>>(); }
    detail::SubjectCore<T>& core() const { return core_.get(makeCore); }

    detail::LazyCore<detail::SubjectCore<T>> core_;
};

}
