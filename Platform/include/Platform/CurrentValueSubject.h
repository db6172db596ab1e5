#pragma once

#include "Platform/detail/SubjectCore.h"

namespace Platform {

/// Holds a current value: a new subscriber receives it at once, then every value sent afterwards.
/// send() stores the value before delivering it. Safe to use from any thread.
template<class T>
class CurrentValueSubject : public PublisherOperators<CurrentValueSubject<T>, T> {
    static_assert(!std::is_void_v<T>, "a current value needs a type");

public:
    explicit CurrentValueSubject(T initial) : initial_(std::move(initial)) { }
    CurrentValueSubject(const CurrentValueSubject&) = delete;
    CurrentValueSubject& operator=(const CurrentValueSubject&) = delete;

    T value() const { return core().current(); }

    void send(const T& value) const { core().send(value); }
    /// Ends the stream; later sends are ignored and the value stays as it was.
    void send(const Completion& completion) const { core().send(completion); }

    AnyCancellable subscribe(Subscriber<T> subscriber) const { return core().subscribe(std::move(subscriber)); }
    AnyPublisher<T> eraseToAnyPublisher() const
    {
        return AnyPublisher<T>([core = core_.shared(makeCore())](Subscriber<T> subscriber) { return core->subscribe(std::move(subscriber)); });
    }

private:
    // The core takes the initial value when it is made, at the first use of any kind; until then nothing
    // else reads or writes it.
    auto makeCore() const
    {
        return [this] { return std::make_shared<detail::SubjectCore<T>>(std::move(initial_)); };
    }
    detail::SubjectCore<T>& core() const { return core_.get(makeCore()); }

    mutable T initial_;
    detail::LazyCore<detail::SubjectCore<T>> core_;
};

}
