/*
 * Keeps an operation's state behind a reader-writer queue and tells observers of its changes. The
 * raw names also form the observed keys, so changing one changes what observers must watch.
 */
#include "async/TNAsyncOperation.h"

namespace TNZelvoExtensions {

std::string_view TNAsyncOperation::rawValue(State state)
{
    switch (state) {
    case State::ready:
        return "Ready";
    case State::executing:
        return "Executing";
    case State::finished:
        return "Finished";
    }
    return {};
}

std::optional<TNAsyncOperation::State> TNAsyncOperation::stateFromRawValue(std::string_view text)
{
    for (State state : { State::ready, State::executing, State::finished })
        if (text == rawValue(state))
            return state;
    return std::nullopt;
}

std::string TNAsyncOperation::keyPath(State state)
{
    return "is" + std::string(rawValue(state));
}

TNAsyncOperation::State TNAsyncOperation::state() const
{
    return stateQueue_.read([&] { return stateStore_; });
}

void TNAsyncOperation::setState(State newState)
{
    State oldState = state();
    // Before the write state() still gives the old state, afterwards the new one. Going from ready
    // to executing announces isReady, isExecuting, then after the write isExecuting, isReady.
    willChangeValue(keyPath(state()));
    willChangeValue(keyPath(newState));
    stateQueue_.write([&] { stateStore_ = newState; });
    didChangeValue(keyPath(state()));
    didChangeValue(keyPath(oldState));
}

void TNAsyncOperation::start()
{
    if (isCancelled()) {
        setState(State::finished);
        return;
    }
    setState(State::ready);
    main();
}

}
