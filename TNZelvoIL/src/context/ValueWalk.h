#pragma once

#include "TNZelvoIL/ContextValue.h"

#include <Platform/SameText.h>

#include <string>
#include <string_view>

namespace TNZelvoIL {

using Platform::sameText;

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
