#pragma once

// The building blocks shared by the per-kind rules: the breakpoint walk, the one read of a name's
// responsive value, name resolution through the host, the prefix and the join.

#include "TNElement/PropertyCompute.h"

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ResponsiveContextValue.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TNElement::PropertyCompute::detail {

inline constexpr std::string_view baseBreakpoint = "base";

/// Calls `visit(name)` for "base", then for each of the page's breakpoints in order (a listed "base" is
/// visited again).
template <typename Visit>
void forEachBreakpoint(const Params& params, Visit&& visit)
{
    visit(baseBreakpoint);
    if (params.breakpointNames) {
        for (const auto& name : *params.breakpointNames)
            visit(std::string_view(name));
    }
}

/// The name's responsive value, from the context or its parents; empty when it holds none.
inline TNZelvoIL::ResponsiveContextValue responsiveValue(const Params& params, const std::string& name)
{
    return params.context.value<TNZelvoIL::ResponsiveContextValue>(name);
}

/// The host's answer when it is text, else nothing.
std::optional<std::string> answeredText(const Params&, ComputedContextValue question);

/// The host's answer when it is text, else `fallback`.
inline std::string resolvedName(const Params& params, ComputedContextValue question, std::string_view fallback)
{
    if (auto text = answeredText(params, std::move(question)))
        return std::move(*text);
    return std::string(fallback);
}

/// "B:" for a breakpoint other than base.
inline void appendPrefix(std::string& out, std::string_view breakpoint)
{
    if (breakpoint != baseBreakpoint) {
        out += breakpoint;
        out += ':';
    }
}

inline std::string breakpointPrefix(std::string_view breakpoint)
{
    std::string prefix;
    appendPrefix(prefix, breakpoint);
    return prefix;
}

/// Joins contributions with one space; an empty contribution still takes its place.
class Joiner {
public:
    /// The text to append the next contribution to.
    std::string& next()
    {
        if (started_)
            text_ += ' ';
        started_ = true;
        return text_;
    }
    std::string& text() { return text_; }

private:
    std::string text_;
    bool started_ = false;
};

/// The value rounded half away from zero, or nothing when it is not finite or leaves the 64-bit range.
std::optional<std::int64_t> roundedInteger(float value);

/// `format` with every "{{value}}" replaced by `value` (no other placeholder treated).
std::string replacingValue(const std::string& format, std::string_view value);

/// The one-name result: the text under the name, the read responsive values when the property is
/// responsive.
ComputeResult singleNameResult(const std::string& name, std::string text, const Params&, TNZelvoIL::ResponsiveContextValue&& read);

/// Calls `visit(piece)` for each non-empty piece of the text split at spaces.
template <typename Visit>
void forEachWord(std::string_view text, Visit&& visit)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            visit(text.substr(start, end - start));
        start = end + 1;
    }
}

}
