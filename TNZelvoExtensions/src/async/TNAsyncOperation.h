#pragma once

#include <Platform/Operation.h>
#include <Platform/ReaderWriterQueue.h>

#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoExtensions {

/// An operation with one three-valued state instead of two flags, for this library's own jobs.
/// start() keeps the state `ready` and calls main(); the subclass's main() sets `executing` first
/// (or `finished` at once when it finds itself cancelled) and `finished` when its work is done.
class TNAsyncOperation : public Platform::Operation {
public:
    enum class State { ready, executing, finished };

    static std::string_view rawValue(State state);
    /// Exactly "Ready", "Executing" or "Finished"; nothing for any other text.
    static std::optional<State> stateFromRawValue(std::string_view rawValue);
    /// The observed key of a state: "is" followed by its raw value.
    static std::string keyPath(State state);

    TNAsyncOperation() = default;

    /// A cancelled operation goes straight to `finished`; any other stays `ready` and runs main().
    void start() override;

    bool isAsynchronous() const override { return true; }
    bool isExecuting() const override { return state() == State::executing; }
    bool isFinished() const override { return state() == State::finished; }

    virtual State state() const;
    /// Announces the change under the keys of both the old and the new state, also when they are equal.
    virtual void setState(State state);

private:
    Platform::ReaderWriterQueue stateQueue_ { "AsynchronousOperation State Queue" };
    State stateStore_ = State::ready;
};

}
