/*
 * Converts a color to four space-separated numbers and back. Parsing takes three or four numbers,
 * optionally in square brackets, and gives nullopt for other counts or malformed text.
 */
#include "Platform/Color.h"

#include <array>
#include <charconv>
#include <vector>

namespace Platform {

namespace {

void appendShortest(std::string& out, double value)
{
    // The shortest text that reads back as the same double has at most 24 characters, so it fits.
    std::array<char, 32> buffer;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}

std::string Color::stringRepresentation() const
{
    std::string out;
    for (double component : { red, green, blue, alpha }) {
        if (!out.empty())
            out += ' ';
        appendShortest(out, component);
    }
    return out;
}

std::optional<Color> Color::fromString(std::string_view text)
{
    auto trim = [](std::string_view s) {
        while (!s.empty() && isBlank(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && isBlank(s.back()))
            s.remove_suffix(1);
        return s;
    };
    text = trim(text);
    if (!text.empty() && text.front() == '[') {
        if (text.back() != ']')
            return std::nullopt;
        // A lone "[" has failed the check above, so the size is at least 2 and the subtraction
        // cannot wrap.
        text = trim(text.substr(1, text.size() - 2));
    }

    std::vector<double> components;
    while (!text.empty()) {
        double value = 0;
        auto begin = text.data();
        auto end = begin + text.size();
        auto result = std::from_chars(begin, end, value);
        // A number must be followed by a blank or the end, so "1,0,0" is refused at its first
        // comma.
        if (result.ec != std::errc() || (result.ptr != end && !isBlank(*result.ptr)))
            return std::nullopt;
        components.push_back(value);
        text = trim(text.substr(static_cast<std::size_t>(result.ptr - begin)));
    }
    // Alpha defaults to 1: "[1 0 0]" gives 1, 0, 0, 1.
    if (components.size() == 3)
        components.push_back(1);
    if (components.size() != 4)
        return std::nullopt;
    return Color { components[0], components[1], components[2], components[3] };
}

}
