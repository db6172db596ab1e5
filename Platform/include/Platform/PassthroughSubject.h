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

    void send(const Value& value) const { m_core->send(value); }
    void send() const
        requires std::is_void_v<T>
    {
        m_core->send(Void {});
    }
    /// Ends the stream; later sends are ignored.
    void send(const Completion& completion) const { m_core->send(completion); }

    AnyCancellable subscribe(Subscriber<T> subscriber) const { return m_core->subscribe(std::move(subscriber)); }
    AnyPublisher<T> eraseToAnyPublisher() const
    {
        return AnyPublisher<T>([core = m_core](Subscriber<T> subscriber) { return core->subscribe(std::move(subscriber)); });
    }

private:
    std::shared_ptr<detail::SubjectCore<T>> m_core = std::make_shared<detail::SubjectCore<T>>();
};

}
