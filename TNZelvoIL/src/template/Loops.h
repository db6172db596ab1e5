#pragma once

#include "TNZelvoIL/Context.h"

#include "template/RenderLimits.h"
#include "template/SegmentValueOf.h"

#include <string>
#include <string_view>

namespace TNZelvoIL {

/// One pass per item of the array at `inArg`, with the loop variables written into the context (see
/// forEachIteration in Evaluation.h). Passes beyond the limit are left out.
template <typename Body>
void eachIteration(std::string_view name, std::string_view inArg, Context& context, RenderLimits::LimitReporter& limits, Body&& body)
{
    std::optional<Platform::AnyValue> found = context.valueForPath(inArg);
    const ContextValue::Array* items = found ? found->as<ContextValue::Array>() : nullptr;
    if (!items)
        return;
    const auto count = static_cast<std::int64_t>(items->size());
    const std::int64_t passes = limits.cappedIterations(count);
    const std::string itemKey(name);
    const std::string indexKey = itemKey + "::index";
    const std::string isFirstKey = itemKey + "::isFirst";
    const std::string isLastKey = itemKey + "::isLast";
    for (std::int64_t index = 0; index < passes; ++index) {
        context.pushLoopIndex(index);
        context.dangerouslyUpdateValue(ContextValue::integer(index), indexKey);
        context.dangerouslyUpdateValue(ContextValue::bool_(index == 0), isFirstKey);
        context.dangerouslyUpdateValue(ContextValue::bool_(index == count - 1), isLastKey);
        context.dangerouslyUpdateValue((*items)[static_cast<std::size_t>(index)], itemKey);
        body(index);
        context.popLoopIndex();
    }
}

/// `count` passes when it is at least 1, else the integer view of the property `arg`; "repeatIndex"
/// holds the pass index. Passes beyond the limit are left out.
template <typename Body>
void repeatIteration(std::optional<std::int64_t> count, const std::optional<std::string>& arg, Context& context,
    RenderLimits::LimitReporter& limits, Body&& body)
{
    std::int64_t fallback = 0;
    if (arg) {
        if (auto value = context.value<std::optional<Platform::AnyValue>>(*arg)) {
            if (auto segmentValue = segmentValueOf(std::move(*value)))
                fallback = segmentValue->intValue();
        }
    }
    const std::int64_t passes = limits.cappedIterations(count && *count >= 1 ? *count : fallback);
    const std::string indexKey = "repeatIndex";
    for (std::int64_t index = 0; index < passes; ++index) {
        context.pushLoopIndex(index);
        // Into the rendered context itself, as the collection loop's variables: a keyed write would go
        // through to a linked parent and change shared, persisted values during a render.
        context.dangerouslyUpdateValue(ContextValue::integer(index), indexKey);
        body(index);
        context.popLoopIndex();
    }
}

}
