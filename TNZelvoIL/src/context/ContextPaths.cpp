/*
 * Resolves dotted paths against a context's own values and then its ancestors, keeps the loop
 * indexes that yield an identifier suffix, and prints a chain of contexts. The first component of
 * a path picks the context that answers, and the rest is resolved inside the value found there.
 * values_ and globalPropertyOverrides_ are read together under accessQueue_, and the parent is
 * consulted once that read has ended. The loop methods work on renderState without that queue.
 */
#include "TNZelvoIL/Context.h"

#include <Platform/Diagnostics.h>
#include <TNZelvoExtensions/CollectionHelpers.h>

#include <cstdio>
#include <sstream>

namespace TNZelvoIL {

using Platform::AnyValue;

// The nearest context that holds or overrides the name decides: if the rest of the path leads
// nowhere in it, the result is empty and no ancestor is tried.
std::optional<AnyValue> Context::valueForPath(std::string_view path, const std::optional<std::vector<std::string>>& prefixes) const
{
    std::vector<std::string> components;
    // Empty components are dropped, so ".a..b" reads as "a" and then "b". The last pass moves
    // start to size + 1, which ends the loop: for "a.b" it goes 0, 2, 4.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('.', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            components.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    // A path without a name names nothing.
    if (components.empty())
        return std::nullopt;
    const std::string& name = components.front();
    std::vector<std::string> subPath(components.begin() + 1, components.end());

    std::shared_ptr<Context> parent;
    bool local = false;
    auto result = accessQueue_.read([&]() -> std::optional<AnyValue> {
        auto found = values_.find(name);
        local = found != values_.end() || globalPropertyOverrides_.contains(name);
        if (!local) {
            // The locked pointer keeps the parent alive after the read block, until it has
            // answered.
            parent = parentContext_.lock();
            return std::nullopt;
        }
        if (found == values_.end())
            return std::nullopt; // overridden without a value: the parent is not asked
        return found->second.valueForPath(subPath);
    });
    if (local) {
        // Prefixes matter to a responsive result alone; without them the responsive value is
        // returned whole.
        if (prefixes && result) {
            if (const auto* responsive = result->as<ResponsiveContextValue>())
                return AnyValue::object(responsive->valueForPrefixes(*prefixes));
        }
        return result;
    }
    // Asked after leaving this context's lock.
    if (parent)
        return parent->valueForPath(path, prefixes);
    return std::nullopt;
}

void Context::pushLoopIndex(std::int64_t index)
{
    renderState.loopIndexPath.push_back(index);
}

void Context::popLoopIndex()
{
    // A pop without a matching push does nothing.
    if (!renderState.loopIndexPath.empty())
        renderState.loopIndexPath.pop_back();
}

// Outer loops come first: indexes 2 and 0 give "__index__2__0". Outside a loop the suffix is
// empty.
std::string Context::currentLoopIndexSuffix() const
{
    if (renderState.loopIndexPath.empty())
        return {};
    std::string suffix = "__index__";
    for (std::size_t i = 0; i < renderState.loopIndexPath.size(); ++i) {
        if (i > 0)
            suffix += "__";
        suffix += std::to_string(renderState.loopIndexPath[i]);
    }
    return suffix;
}

namespace {

std::string identity(const Context& context)
{
    std::ostringstream text;
    text << "TNZelvoIL::Context(" << static_cast<const void*>(&context) << ")";
    return text.str();
}

}

void Context::prettyPrint(const std::string& title) const
{
    using Row = std::map<std::string, std::string>;
    std::vector<Row> rows;
    auto parent = parentContext();
    rows.push_back({ { "identifier", id + " : " + identity(*this) } });
    if (parent)
        rows.push_back({ { "parentContext", parent->id + " : " + identity(*parent) } });
    rows.push_back({ { "---", "---" } });
    // Copying both under one read makes the rows show a single state and leaves the text
    // conversion outside the lock.
    auto [values, overrides] = accessQueue_.read([&] { return std::pair(values_, globalPropertyOverrides_); });
    for (const auto& [key, value] : values) {
        if (const auto* responsive = value.payload<ResponsiveContextValue>())
            rows.push_back({ { key, responsive->valueForPrefixes({}).stringValue() } });
        else
            rows.push_back({ { key, value.stringValue() } });
    }
    if (!overrides.empty()) {
        rows.push_back({ { "---", "---" } });
        bool first = true;
        for (const auto& key : overrides) {
            rows.push_back({ { first ? "Overrides" : "", key } });
            first = false;
        }
    }
    Platform::printLine("");
    Platform::printLine(title);
    Platform::printLine("====================");
    TNZelvoExtensions::prettyPrint(rows, "");
    if (parent)
        parent->prettyPrint(title + " - Parent");
}

}
