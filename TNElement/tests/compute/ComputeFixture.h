/*
 * Turns JSON text and plain strings into the properties and stored values that the compute tests
 * feed in, and supplies a table-backed callback that answers name lookups. A test fills the table,
 * passes the callback to a computation, then can read the recorded counts and ids.
 */
#pragma once

#include "TNElement/Property.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/ResponsiveContextValue.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace TNElementTests {

using TNZelvoIL::ContextValue;

inline std::shared_ptr<const TNElement::Property> property(std::string_view json)
{
    return Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::Property>>(json);
}

/// A responsive value from breakpoint entries.
inline ContextValue responsive(std::map<std::string, ContextValue> entries)
{
    return ContextValue::responsive(TNZelvoIL::ResponsiveContextValue(std::move(entries)));
}

inline ContextValue text(std::string value) { return ContextValue::string(std::move(value)); }

/// Answers from a table keyed by (record name, record id) and counts the questions per record name.
struct Resolver {
    std::map<std::pair<std::string, std::string>, Platform::AnyValue> answers;
    mutable std::mutex mutex;
    mutable std::map<std::string, int> asked;
    mutable std::vector<std::string> ids;

    TNElement::PropertyCompute::ValueFor valueFor() const
    {
        // The callback keeps a pointer to this object, so the Resolver must outlive each use of
        // it.
        return [this](const TNElement::ComputedContextValue& question) -> std::optional<Platform::AnyValue> {
            std::string name(question.recordName());
            std::string id = question.recordId();
            {
                // The lock covers the recording only. The answers table is read without it, so it
                // must be filled before the callback runs.
                std::lock_guard lock(mutex);
                ++asked[name];
                ids.push_back(id);
            }
            auto found = answers.find({ name, id });
            if (found == answers.end())
                return std::nullopt;
            return found->second;
        };
    }
};

}
