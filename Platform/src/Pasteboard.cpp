/*
 * Keeps typed data entries in memory, in the order their types were first stored, with at most one
 * entry per type. Each method holds the same mutex for its whole run. Lookups return values rather
 * than references into the list, so callers never touch it unlocked.
 */
#include "Platform/Pasteboard.h"

#include <algorithm>

namespace Platform {

std::vector<std::string> MemoryPasteboard::types() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> types;
    types.reserve(items_.size());
    for (const auto& item : items_)
        types.push_back(item.first);
    return types;
}

std::optional<Data> MemoryPasteboard::data(std::string_view type) const
{
    std::lock_guard lock(mutex_);
    auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item.first == type; });
    if (found == items_.end())
        return std::nullopt;
    return found->second;
}

void MemoryPasteboard::clearContents()
{
    std::lock_guard lock(mutex_);
    items_.clear();
}

bool MemoryPasteboard::setData(Data data, std::string_view type)
{
    std::lock_guard lock(mutex_);
    auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item.first == type; });
    // Replacing in place keeps the entry's position, and with it the order types() reports.
    if (found != items_.end())
        found->second = std::move(data);
    else
        items_.emplace_back(std::string(type), std::move(data));
    return true;
}

}
