#pragma once

#include <cstddef>
#include <vector>

namespace Platform {

/// The changes that turn one list into another: removals with their offsets in the old list, insertions
/// with their offsets in the new list. Applying them gives the new list: removals from the highest offset
/// down, then insertions from the lowest offset up.
template <class T>
struct CollectionDifference {
    struct Change {
        std::size_t offset;
        T element;
        bool operator==(const Change&) const = default;
    };

    std::vector<Change> removals;   // ascending offsets
    std::vector<Change> insertions; // ascending offsets

    bool isEmpty() const { return removals.empty() && insertions.empty(); }

    std::vector<T> applied(std::vector<T> list) const
    {
        for (auto change = removals.rbegin(); change != removals.rend(); ++change)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(change->offset));
        for (const auto& change : insertions)
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(change.offset), change.element);
        return list;
    }

    /// The shortest difference between two lists that are both sorted by `less` and hold no duplicates:
    /// the entries only in `from` are removed, the entries only in `to` inserted. Linear time.
    template <class Less>
    static CollectionDifference betweenSorted(const std::vector<T>& from, const std::vector<T>& to, Less less)
    {
        CollectionDifference difference;
        std::size_t i = 0, j = 0;
        while (i < from.size() || j < to.size()) {
            if (j == to.size() || (i < from.size() && less(from[i], to[j]))) {
                difference.removals.push_back({ i, from[i] });
                ++i;
            } else if (i == from.size() || less(to[j], from[i])) {
                difference.insertions.push_back({ j, to[j] });
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
        return difference;
    }
};

}
