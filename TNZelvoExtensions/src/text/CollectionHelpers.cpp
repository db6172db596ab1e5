/*
 * Filters empty strings out of a list, and prints string maps as aligned columns. prettyPrint
 * walks the maps twice: first to find the widest key and value across all of them, then to pad and
 * print one line per entry.
 */
#include "TNZelvoExtensions/CollectionHelpers.h"

#include "text/Unicode.h"

#include <Platform/Diagnostics.h>
#include <algorithm>
#include <cstdio>

namespace TNZelvoExtensions {

std::vector<std::string> removingEmpty(const std::vector<std::string>& list)
{
    std::vector<std::string> result;
    std::copy_if(list.begin(), list.end(), std::back_inserter(result), [](const auto& item) { return !item.empty(); });
    return result;
}

void prettyPrint(const std::vector<std::map<std::string, std::string>>& maps, std::string_view prefix)
{
    // Counts grapheme clusters, not bytes, so an accented letter of two bytes takes one column.
    auto width = [](const std::string& text) { return Unicode::graphemeClusters(text).size(); };
    std::size_t keyWidth = 0, valueWidth = 0;
    for (const auto& map : maps)
        for (const auto& [key, value] : map) {
            keyWidth = std::max(keyWidth, width(key));
            valueWidth = std::max(valueWidth, width(value));
        }
    auto padded = [&](const std::string& text, std::size_t to) {
        // A key or value of "---" is extended with dashes to the column's width, which draws a
        // separator row.
        auto filler = text == "---" ? '-' : ' ';
        auto have = width(text);
        return text + std::string(to > have ? to - have : 0, filler);
    };
    std::string out;
    for (const auto& map : maps)
        for (const auto& [key, value] : map) {
            out += prefix;
            out += padded(key, keyWidth);
            out += " | ";
            out += padded(value, valueWidth);
            Platform::printLine(out);
            out.clear();
        }
}

}
