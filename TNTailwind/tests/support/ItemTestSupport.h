/*
 * Turns shared items into JSON text and back, and logs which subjects fired, so tests can compare
 * exact text and count sends.
 */
#pragma once

#include <Platform/Cancellable.h>
#include <Platform/JSONCoding.h>

#include <memory>
#include <string>
#include <vector>

namespace TNTailwind::testing {

template <class T>
std::shared_ptr<T> decodeItem(std::string_view json)
{
    return Platform::JSONDecoder().decode<std::shared_ptr<T>>(json);
}

template <class T>
std::string encodeItem(const std::shared_ptr<T>& item)
{
    return Platform::JSONEncoder().encodeToString(item);
}

/// Records, in order, the names of the subjects that fired.
struct SendLog {
    std::vector<std::string> sends;
    std::vector<Platform::AnyCancellable> tokens;

    template <class Subject>
    void watch(const Subject& subject, std::string label)
    {
        // The handler holds this log's address, so the log must not be moved or copied elsewhere
        // while it is watching. Storing the token keeps the subscription for as long as the log
        // lives.
        tokens.push_back(subject.sink([this, label](const auto&) { sends.push_back(label); }));
    }
    std::size_t count(std::string_view label) const
    {
        std::size_t n = 0;
        for (const auto& s : sends)
            n += s == label;
        return n;
    }
};

}
