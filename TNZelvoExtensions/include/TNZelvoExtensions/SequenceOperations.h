#pragma once

// Awaitable operations over any input range. The sequential ones await the closure for one element after
// the other in the calling task; the concurrent ones start a task for every element at once. Results come
// in input order whatever order the work finishes in. Closures take an element and return a Platform::Task.

#include <Platform/TaskHandle.h>
#include <Platform/ThreadPool.h>
#include <Platform/WhenAll.h>

#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <vector>

namespace TNZelvoExtensions {

namespace detail {

template<typename>
struct TaskValue;
template<typename T>
struct TaskValue<Platform::Task<T>> {
    using type = T;
};

template<typename Closure, typename Range>
using ClosureValue = typename TaskValue<std::invoke_result_t<Closure&, std::ranges::range_value_t<Range>&>>::type;

template<typename>
struct OptionalValue;
template<typename T>
struct OptionalValue<std::optional<T>> {
    using type = T;
};

template<typename Closure, typename Range>
using CompactValue = typename OptionalValue<ClosureValue<Closure, Range>>::type;

template<typename Closure, typename Range>
using FlatValue = std::ranges::range_value_t<ClosureValue<Closure, Range>>;

// The task of one element in a concurrent operation: it keeps the closure alive beyond the call.
template<typename Closure, typename Element>
auto runShared(std::shared_ptr<Closure> closure, Element element)
    -> std::invoke_result_t<Closure&, Element&>
{
    co_return co_await (*closure)(element);
}

template<typename Range, typename Closure>
auto startAll(Range& sequence, Closure closure, Platform::Executor& executor)
{
    using Element = std::ranges::range_value_t<Range>;
    using Value = typename TaskValue<std::invoke_result_t<Closure&, Element&>>::type;
    auto shared = std::make_shared<Closure>(std::move(closure));
    std::vector<Platform::TaskHandle<Value>> handles;
    for (auto&& element : sequence)
        handles.push_back(Platform::spawn(runShared(shared, Element(element)), executor));
    return handles;
}

}

/// Awaits `body` for each element in turn. The first failure stops the walk and is rethrown.
template<std::ranges::input_range Range, typename Closure>
Platform::Task<void> asyncForEach(Range sequence, Closure body)
{
    for (auto&& element : sequence)
        co_await body(element);
}

/// Awaits `transform` for each element in turn; gives the values in input order. The first failure stops
/// the walk and is rethrown.
template<std::ranges::input_range Range, typename Closure>
Platform::Task<std::vector<detail::ClosureValue<Closure, Range>>> asyncMap(Range sequence, Closure transform)
{
    std::vector<detail::ClosureValue<Closure, Range>> values;
    for (auto&& element : sequence)
        values.push_back(co_await transform(element));
    co_return values;
}

/// As asyncMap, for a closure giving an optional: absent values are left out.
template<std::ranges::input_range Range, typename Closure>
Platform::Task<std::vector<detail::CompactValue<Closure, Range>>> asyncCompactMap(Range sequence, Closure transform)
{
    std::vector<detail::CompactValue<Closure, Range>> values;
    for (auto&& element : sequence) {
        if (auto value = co_await transform(element))
            values.push_back(std::move(*value));
    }
    co_return values;
}

/// As asyncMap, for a closure giving a range: its members are concatenated in input order.
template<std::ranges::input_range Range, typename Closure>
Platform::Task<std::vector<detail::FlatValue<Closure, Range>>> asyncFlatMap(Range sequence, Closure transform)
{
    std::vector<detail::FlatValue<Closure, Range>> values;
    for (auto&& element : sequence) {
        auto members = co_await transform(element);
        for (auto&& member : members)
            values.push_back(std::move(member));
    }
    co_return values;
}

/// Runs `body` for every element at once, as child tasks of the awaiting task on `executor`, and returns
/// when all have ended. When one fails, the others are cancelled (their stop tokens report it) and, once all
/// have ended, the first failure in time is rethrown. Cancelling the awaiting task cancels the children.
template<std::ranges::input_range Range, typename Closure>
Platform::Task<void> concurrentForEach(Range sequence, Closure body,
    Platform::Executor& executor = Platform::ThreadPool::shared())
{
    using Element = std::ranges::range_value_t<Range>;
    static_assert(std::is_same_v<std::invoke_result_t<Closure&, Element&>, Platform::Task<void>>,
        "the body of concurrentForEach gives a Task<void>");
    auto shared = std::make_shared<Closure>(std::move(body));
    std::vector<Platform::Task<void>> children;
    for (auto&& element : sequence)
        children.push_back(detail::runShared(shared, Element(element)));
    co_await Platform::whenAll(std::move(children), executor);
}

/// Starts `transform` for every element at once, each as an independent task on `executor`, then awaits
/// them in input order and gives their values in that order. The failure rethrown is that of the earliest
/// failing element in input order; the tasks of later elements are neither cancelled nor awaited: they run
/// to their end on their own. Cancelling the awaiting task reaches none of the tasks.
template<std::ranges::input_range Range, typename Closure>
Platform::Task<std::vector<detail::ClosureValue<Closure, Range>>> concurrentMap(Range sequence, Closure transform,
    Platform::Executor& executor = Platform::ThreadPool::shared())
{
    auto handles = detail::startAll(sequence, std::move(transform), executor);
    std::vector<detail::ClosureValue<Closure, Range>> values;
    values.reserve(handles.size());
    for (auto& handle : handles)
        values.push_back(co_await std::move(handle));
    co_return values;
}

/// As concurrentMap, for a closure giving an optional: absent values are left out.
template<std::ranges::input_range Range, typename Closure>
Platform::Task<std::vector<detail::CompactValue<Closure, Range>>> concurrentCompactMap(Range sequence,
    Closure transform, Platform::Executor& executor = Platform::ThreadPool::shared())
{
    auto handles = detail::startAll(sequence, std::move(transform), executor);
    std::vector<detail::CompactValue<Closure, Range>> values;
    for (auto& handle : handles) {
        if (auto value = co_await std::move(handle))
            values.push_back(std::move(*value));
    }
    co_return values;
}

/// As concurrentMap, for a closure giving a range: its members are concatenated in input order.
template<std::ranges::input_range Range, typename Closure>
Platform::Task<std::vector<detail::FlatValue<Closure, Range>>> concurrentFlatMap(Range sequence, Closure transform,
    Platform::Executor& executor = Platform::ThreadPool::shared())
{
    auto handles = detail::startAll(sequence, std::move(transform), executor);
    std::vector<detail::FlatValue<Closure, Range>> values;
    for (auto& handle : handles) {
        auto members = co_await std::move(handle);
        for (auto&& member : members)
            values.push_back(std::move(member));
    }
    co_return values;
}

}
