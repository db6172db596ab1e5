#pragma once

// Small generic helpers on lists and maps; each returns a new value and leaves its input unchanged.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace TNZelvoExtensions {

/// The items without repeats; the first occurrence of each stays, in input order.
template <class T, class Hash = std::hash<T>>
std::vector<T> distinct(const std::vector<T>& list)
{
    std::unordered_set<T, Hash> seen;
    std::vector<T> result;
    for (const auto& item : list)
        if (seen.insert(item).second)
            result.push_back(item);
    return result;
}

/// The list reversed when `condition` holds, else unchanged.
template <class T>
std::vector<T> reversed(const std::vector<T>& list, bool condition)
{
    return condition ? std::vector<T>(list.rbegin(), list.rend()) : list;
}

/// The list without its empty strings (a blank is not empty).
std::vector<std::string> removingEmpty(const std::vector<std::string>& list);

/// Debugging aid: writes one line per entry of every map to standard output, "prefix key | value", keys and
/// values padded to the longest of all maps (in characters); a key or value "---" is padded with dashes.
void prettyPrint(const std::vector<std::map<std::string, std::string>>& maps, std::string_view prefix);

template <class Map>
std::vector<typename Map::mapped_type> valueArray(const Map& map)
{
    std::vector<typename Map::mapped_type> values;
    for (const auto& entry : map)
        values.push_back(entry.second);
    return values;
}

template <class Map>
std::vector<typename Map::key_type> keyArray(const Map& map)
{
    std::vector<typename Map::key_type> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

/// A copy of `map` with every entry of `other` set into it: on equal keys `other` wins.
template <class Map>
Map mergedWith(const Map& map, const Map& other)
{
    Map merged = map;
    for (const auto& [key, value] : other)
        merged.insert_or_assign(key, value);
    return merged;
}

/// Sets every entry of `map` into `target`: on equal keys `map` wins; other entries of `target` stay.
template <class Map>
void mergeInto(const Map& map, Map& target)
{
    for (const auto& [key, value] : map)
        target.insert_or_assign(key, value);
}

/// A copy of `map` without the entries whose keys are in `keys`.
template <class Map, class Keys>
Map removingKeys(const Map& map, const Keys& keys)
{
    Map result = map;
    for (const auto& key : keys)
        result.erase(key);
    return result;
}

/// The key of the first entry, in iteration order, whose value equals `value`.
template <class Map>
std::optional<typename Map::key_type> key(const Map& map, const typename Map::mapped_type& value)
{
    for (const auto& entry : map)
        if (entry.second == value)
            return entry.first;
    return std::nullopt;
}

}
