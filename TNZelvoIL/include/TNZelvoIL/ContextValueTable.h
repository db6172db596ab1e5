#pragma once

#include "TNZelvoIL/ContextValue.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TNZelvoIL {

/// A context's own values by key, in key order, held in one block: a context holds a handful of values, and
/// a tree node per value (an allocation each, a pointer to follow at every step) cost more than the values.
/// The interface is the part of std::map the context uses; unlike a map's, an insertion or an erasure moves
/// the entries after it, so iterators and references last only until the table next changes.
class ContextValueTable {
public:
    using Map = std::map<std::string, ContextValue>;
    using value_type = std::pair<std::string, ContextValue>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    ContextValueTable() = default;
    explicit ContextValueTable(Map values)
    {
        entries_.reserve(values.size());
        while (!values.empty()) { // in key order; the keys are moved out, not copied
            auto node = values.extract(values.begin());
            entries_.emplace_back(std::move(node.key()), std::move(node.mapped()));
        }
    }
    ContextValueTable& operator=(Map values) { return *this = ContextValueTable(std::move(values)); }

    Map toMap() const
    {
        Map values;
        for (const auto& [key, value] : entries_)
            values.emplace_hint(values.end(), key, value);
        return values;
    }

    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    void clear() noexcept { entries_.clear(); }
    void reserve(std::size_t count) { entries_.reserve(count); }

    iterator find(std::string_view key)
    {
        auto [at, present] = place(key);
        return present ? at : entries_.end();
    }
    const_iterator find(std::string_view key) const { return const_cast<ContextValueTable&>(*this).find(key); }
    bool contains(std::string_view key) const { return find(key) != end(); }

    /// Inserts when the key is absent; the value stays as it is otherwise.
    template <typename K, typename V>
    std::pair<iterator, bool> try_emplace(K&& key, V&& value)
    {
        auto [at, present] = place(key);
        if (present)
            return { at, false };
        return { entries_.emplace(at, std::string(std::forward<K>(key)), ContextValue(std::forward<V>(value))), true };
    }
    template <typename K, typename V>
    std::pair<iterator, bool> emplace(K&& key, V&& value)
    {
        return try_emplace(std::forward<K>(key), std::forward<V>(value));
    }
    /// As try_emplace for a key likely to come after every key there: appended without a search when it does.
    template <typename K, typename V>
    std::pair<iterator, bool> try_emplace_last(K&& key, V&& value)
    {
        if (!entries_.empty() && !(entries_.back().first < std::string_view(key)))
            return try_emplace(std::forward<K>(key), std::forward<V>(value));
        entries_.emplace_back(std::string(std::forward<K>(key)), ContextValue(std::forward<V>(value)));
        return { entries_.end() - 1, true };
    }
    template <typename K, typename V>
    std::pair<iterator, bool> insert_or_assign(K&& key, V&& value)
    {
        auto [at, present] = place(key);
        if (present) {
            at->second = std::forward<V>(value);
            return { at, false };
        }
        return { entries_.emplace(at, std::string(std::forward<K>(key)), ContextValue(std::forward<V>(value))), true };
    }

    iterator erase(const_iterator at) { return entries_.erase(at); }
    std::size_t erase(std::string_view key)
    {
        auto at = find(key);
        if (at == entries_.end())
            return 0;
        entries_.erase(at);
        return 1;
    }

    friend bool operator==(const ContextValueTable&, const ContextValueTable&) = default;

    /// Written as the map of the same values is.
    void encode(Platform::Encoder& encoder) const;

private:
    // Where `key` stands or would stand, and whether it is there.
    std::pair<iterator, bool> place(std::string_view key)
    {
        auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
            [](const value_type& entry, std::string_view wanted) { return std::string_view(entry.first) < wanted; });
        return { at, at != entries_.end() && at->first == key };
    }

    std::vector<value_type> entries_;
};

}
