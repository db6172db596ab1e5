#pragma once

#include "TNZelvoIL/ContextValue.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace TNZelvoIL {

// Equal texts, compared here in word loads (the last ones overlapping): keys are short, and a memcmp call
// costs more than the comparison.
inline bool sameText(std::string_view left, std::string_view right)
{
    const std::size_t size = left.size();
    if (size != right.size())
        return false;
    const char* a = left.data();
    const char* b = right.data();
    auto word = [](const char* bytes) {
        std::uint64_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    };
    auto half = [](const char* bytes) {
        std::uint32_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    };
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            if (word(a + at) != word(b + at))
                return false;
        }
        return word(a + size - 8) == word(b + size - 8);
    }
    if (size >= 4)
        return half(a) == half(b) && half(a + size - 4) == half(b + size - 4);
    for (std::size_t index = 0; index < size; ++index) {
        if (a[index] != b[index])
            return false;
    }
    return true;
}

// The entry under `key`, or null. Dictionaries of a few entries are scanned comparing lengths first: the
// tree's ordered comparisons cost a memcmp call each, a length rarely matches by chance.
inline const ContextValue* findEntry(const ContextValue::Dictionary& entries, std::string_view key)
{
    if (entries.size() > 4) {
        auto found = entries.find(std::string(key));
        return found == entries.end() ? nullptr : &found->second;
    }
    for (const auto& [name, value] : entries) {
        if (sameText(name, key))
            return &value;
    }
    return nullptr;
}

// ContextValue::valueForPath, borrowed: the value itself instead of a copy of its payload.
inline const ContextValue* walkStoredPath(const ContextValue& start, std::string_view subPath)
{
    const ContextValue* value = &start;
    while (true) {
        const ContextValue::Dictionary* entries = value->payload<ContextValue::Dictionary>();
        if (!entries)
            return value;
        std::size_t dot;
        std::string_view component;
        do {
            if (subPath.empty())
                return value;
            dot = subPath.find('.');
            component = subPath.substr(0, dot);
            subPath = dot == std::string_view::npos ? std::string_view() : subPath.substr(dot + 1);
        } while (component.empty());
        bool last = subPath.find_first_not_of('.') == std::string_view::npos;
        // A resource dictionary stands for its image: "image" answers with the whole resource.
        if (last && component == "image") {
            auto flag = entries->find("tn:isResource");
            if (flag != entries->end() && flag->second == ContextValue::bool_(true))
                return value;
        }
        auto entry = entries->find(std::string(component));
        if (entry == entries->end())
            return nullptr;
        value = &entry->second;
    }
}

}
