/*
 * Supplies the class rules with their shared text and result steps: filling format marks, reading
 * theme answers as text, rounding floats and packing one property's text into a ComputeResult.
 */
#include "compute/ComputeSupport.h"

#include <cmath>

namespace TNElement::PropertyCompute {

// Scans the format once, so marks inside an inserted value are not expanded.
// "{{negate}}m-{{value}}" with "4" and "-" gives "-m-4".
void appendFormatted(std::string& out, const std::optional<std::string>& format, std::string_view value, std::string_view negate)
{
    static constexpr std::string_view valueMark = "{{value}}";
    static constexpr std::string_view negateMark = "{{negate}}";
    if (!format) {
        out += value;
        return;
    }
    std::string_view rest = *format;
    while (!rest.empty()) {
        std::size_t brace = rest.find("{{");
        if (brace == std::string_view::npos) {
            out += rest;
            return;
        }
        out += rest.substr(0, brace);
        rest.remove_prefix(brace);
        if (rest.starts_with(valueMark)) {
            out += value;
            rest.remove_prefix(valueMark.size());
        } else if (rest.starts_with(negateMark)) {
            out += negate;
            rest.remove_prefix(negateMark.size());
        } else {
            // Unknown braces are copied one at a time, so a mark starting at the second brace is
            // still found: "{{{value}}" with "4" gives "{4".
            out += rest.front();
            rest.remove_prefix(1);
        }
    }
}

}

namespace TNElement::PropertyCompute::detail {

// No resolver, no answer and an answer that is not a string all give nullopt.
std::optional<std::string> answeredText(const Params& params, ComputedContextValue question)
{
    if (!params.valueFor)
        return std::nullopt;
    auto answer = params.valueFor(question);
    if (!answer)
        return std::nullopt;
    if (const auto* text = answer->as<std::string>())
        return *text;
    return std::nullopt;
}

std::optional<std::int64_t> roundedInteger(float value)
{
    // std::round takes halves away from zero. The range check must precede the cast, which is
    // undefined for values that do not fit.
    double rounded = std::round(static_cast<double>(value));
    // 2^63 is exactly representable; everything from it up leaves the range.
    if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::string replacingValue(const std::string& format, std::string_view value)
{
    static constexpr std::string_view valueMark = "{{value}}";
    std::string out;
    out.reserve(format.size() + value.size());
    std::size_t start = 0;
    for (std::size_t found; (found = format.find(valueMark, start)) != std::string::npos; start = found + valueMark.size()) {
        out.append(format, start, found - start);
        out += value;
    }
    out.append(format, start, std::string::npos);
    return out;
}

// Without params.responsive the per-breakpoint values are not passed on; only the joined text
// remains.
ComputeResult singleNameResult(const std::string& name, std::string text, const Params& params, TNZelvoIL::ResponsiveContextValue&& read)
{
    ComputeResult result;
    result.result.emplace(name, TNZelvoIL::ContextValue::string(std::move(text)));
    if (params.responsive)
        result.responsiveValues = std::move(read.responsiveValues);
    result.responsivePropertyName = name;
    return result;
}

}
