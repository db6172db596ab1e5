/*
 * Builds the class names for border widths and radii and joins four of them into one string.
 * Callers make each entry first and then pass the array to join.
 */
#include "values/BorderClasses.h"

#include "TNZelvoExtensions/CollectionHelpers.h"

namespace TNZelvoExtensions::BorderClasses {

std::string entry(std::string_view utility, bool custom, std::int64_t pixels, std::string_view name)
{
    if (custom)
        return std::string(utility) + "-[" + std::to_string(pixels) + "px]";
    std::string joined;
    // Dropping empty parts first avoids a dangling dash when the name is empty.
    for (const auto& part : removingEmpty({ std::string(utility), std::string(name) })) {
        if (!joined.empty())
            joined += '-';
        joined += part;
    }
    return joined;
}

std::string join(const std::array<std::string, 4>& entries, std::string_view prefix, const std::optional<std::string>& format)
{
    static constexpr std::string_view placeholder = "{{value}}";
    std::string_view templateText = format ? std::string_view(*format) : placeholder;
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += prefix;
        // The search goes on behind each placeholder, so inserted text is never scanned again. A
        // format without a placeholder is repeated unchanged for each entry.
        std::string_view rest = templateText;
        for (auto at = rest.find(placeholder); at != std::string_view::npos; at = rest.find(placeholder)) {
            out += rest.substr(0, at);
            out += entries[i];
            rest.remove_prefix(at + placeholder.size());
        }
        out += rest;
    }
    return out;
}

}
