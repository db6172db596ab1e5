#include "Platform/Pasteboard.h"

#include <algorithm>

namespace Platform {

std::vector<std::string> MemoryPasteboard::types() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> types;
    types.reserve(m_items.size());
    for (const auto& item : m_items)
        types.push_back(item.first);
    return types;
}

std::optional<Data> MemoryPasteboard::data(std::string_view type) const
{
    std::lock_guard lock(m_mutex);
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item.first == type; });
    if (found == m_items.end())
        return std::nullopt;
    return found->second;
}

void MemoryPasteboard::clearContents()
{
    std::lock_guard lock(m_mutex);
    m_items.clear();
}

bool MemoryPasteboard::setData(Data data, std::string_view type)
{
    std::lock_guard lock(m_mutex);
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item.first == type; });
    if (found != m_items.end())
        found->second = std::move(data);
    else
        m_items.emplace_back(std::string(type), std::move(data));
    return true;
}

}
