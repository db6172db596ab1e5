#pragma once

// Evaluation of single segments and the loop machinery that rendering and the dropzone queries share.
// TNTemplate::process renders whole templates; these are the pieces below it.
//
// Templates come from third-party packs, so a render is bounded: segments nested deeper than 256 levels,
// includes nested deeper than 32 and loop passes beyond 10 000 render as the empty text, after one line
// on standard output naming the limit (once per render).

#include "TNZelvoIL/Forward.h"
#include "TNZelvoIL/TNSegmentValue.h"
#include "TNZelvoIL/TNTemplate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace TNZelvoIL {

/// The value of one segment. `includes` may be null (there are none). Never fails.
TNSegmentValue evaluateSegment(const Segment& segment, Context& context, TNTemplate::Includes* includes, TNTemplateFeedback& feedback);
/// The same without includes: inline templates are not registered, includes render as the empty text.
TNSegmentValue evaluateSegment(const Segment& segment, Context& context, TNTemplateFeedback& feedback);
/// The texts of the segments joined with no separator.
std::string renderBlock(const std::vector<Segment>& block, Context& context, TNTemplate::Includes* includes, TNTemplateFeedback& feedback);

/// Called with the pass index; the context holds the pass's loop variables and loop index.
using IterationBody = void (*)(void* state, std::int64_t index);

/// One pass per item of the array that `inArg` names (none when it names anything else): pushes the
/// index, writes name::index, name::isFirst, name::isLast and the item under name into the context
/// (left there afterwards), calls the body and pops the index.
void forEachIteration(std::string_view name, std::string_view inArg, Context& context, IterationBody body, void* state);
/// `count` passes when it is at least 1, else as many as the integer view of the property `arg` (0
/// without one); each pass pushes the index, writes it under "repeatIndex", calls the body and pops.
void forRepeatIteration(std::optional<std::int64_t> count, const std::optional<std::string>& arg, Context& context, IterationBody body,
    void* state);

namespace detail {

// Runs `iterate(trampoline, state)` and gathers the body's result of each pass.
template <typename Body, typename Iterate>
auto collectIterations(Context& context, Body& body, Iterate&& iterate)
{
    using Result = std::invoke_result_t<Body&, std::int64_t, Context&>;
    struct State {
        Body& body;
        Context& context;
        std::vector<Result> results;
    } state { body, context, {} };
    iterate([](void* s, std::int64_t index) {
        auto& st = *static_cast<State*>(s);
        st.results.push_back(st.body(index, st.context));
    }, &state);
    return std::move(state.results);
}

}

/// The body's results, one per item (see forEachIteration).
template <typename Body>
auto mapEachIteration(std::string_view name, std::string_view inArg, Context& context, Body&& body)
{
    return detail::collectIterations(context, body,
        [&](IterationBody pass, void* state) { forEachIteration(name, inArg, context, pass, state); });
}

/// The body's results, one per pass (see forRepeatIteration).
template <typename Body>
auto mapRepeatIteration(std::optional<std::int64_t> count, const std::optional<std::string>& arg, Context& context, Body&& body)
{
    return detail::collectIterations(context, body,
        [&](IterationBody pass, void* state) { forRepeatIteration(count, arg, context, pass, state); });
}

/// Runs a calculation on two dynamic values against the context: a string operand reads the property
/// of that name (as an arg segment), any other operand is literal text of its text form. The result is
/// the operator's float, truth value or integer. Never fails.
TNElementValue process(Context& context, const TNElementValue& left, CalcOperator op, const TNElementValue& right);

}
