#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

    /// A shortest difference between two lists, elements compared with `equal` (Myers' algorithm, after
    /// the common head and tail are set aside). Lists that differ in more than `maximumEdits` places get
    /// a valid but longer difference instead: the differing middle removed whole and inserted whole, so
    /// time and memory stay bounded for lists that share little.
    template <class Equal>
    static CollectionDifference between(const std::vector<T>& from, const std::vector<T>& to, Equal equal, std::size_t maximumEdits = 1000)
    {
        CollectionDifference difference;
        std::size_t head = 0;
        while (head < from.size() && head < to.size() && equal(from[head], to[head]))
            ++head;
        std::size_t tail = 0;
        while (tail < from.size() - head && tail < to.size() - head && equal(from[from.size() - 1 - tail], to[to.size() - 1 - tail]))
            ++tail;
        const auto n = static_cast<std::ptrdiff_t>(from.size() - head - tail);
        const auto m = static_cast<std::ptrdiff_t>(to.size() - head - tail);
        auto a = [&](std::ptrdiff_t i) -> const T& { return from[head + static_cast<std::size_t>(i)]; };
        auto b = [&](std::ptrdiff_t j) -> const T& { return to[head + static_cast<std::size_t>(j)]; };
        auto replaceAll = [&] {
            for (std::ptrdiff_t i = 0; i < n; ++i)
                difference.removals.push_back({ head + static_cast<std::size_t>(i), a(i) });
            for (std::ptrdiff_t j = 0; j < m; ++j)
                difference.insertions.push_back({ head + static_cast<std::size_t>(j), b(j) });
        };
        if (n == 0 || m == 0) {
            replaceAll();
            return difference;
        }

        // v[k + offset] is the furthest x reached on diagonal k. trace[d] keeps diagonals -d-1 to d+1 of v as
        // they were before round d: all that walking back from round d reads.
        const std::ptrdiff_t limit = std::min<std::ptrdiff_t>(n + m, static_cast<std::ptrdiff_t>(maximumEdits));
        const std::ptrdiff_t offset = limit + 1;
        std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * offset + 1), 0);
        std::vector<std::vector<std::ptrdiff_t>> trace;
        auto at = [&](std::vector<std::ptrdiff_t>& row, std::ptrdiff_t k) -> std::ptrdiff_t& { return row[static_cast<std::size_t>(k + offset)]; };
        std::ptrdiff_t edits = -1;
        for (std::ptrdiff_t d = 0; d <= limit && edits < 0; ++d) {
            trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
            for (std::ptrdiff_t k = -d; k <= d; k += 2) {
                std::ptrdiff_t x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
                std::ptrdiff_t y = x - k;
                while (x < n && y < m && equal(a(x), b(y))) {
                    ++x;
                    ++y;
                }
                at(v, k) = x;
                if (x >= n && y >= m) {
                    edits = d;
                    break;
                }
            }
        }
        if (edits < 0) {
            replaceAll();
            return difference;
        }

        std::vector<Change> removals, insertions;
        std::ptrdiff_t x = n, y = m;
        for (std::ptrdiff_t d = edits; d > 0; --d) {
            auto& row = trace[static_cast<std::size_t>(d)];
            auto past = [&](std::ptrdiff_t k) { return row[static_cast<std::size_t>(k + d + 1)]; };
            std::ptrdiff_t k = x - y;
            bool down = k == -d || (k != d && past(k - 1) < past(k + 1));
            std::ptrdiff_t previousK = down ? k + 1 : k - 1;
            std::ptrdiff_t previousX = past(previousK);
            std::ptrdiff_t previousY = previousX - previousK;
            if (down)
                insertions.push_back({ head + static_cast<std::size_t>(previousY), b(previousY) });
            else
                removals.push_back({ head + static_cast<std::size_t>(previousX), a(previousX) });
            x = previousX;
            y = previousY;
        }
        difference.removals.assign(removals.rbegin(), removals.rend());
        difference.insertions.assign(insertions.rbegin(), insertions.rend());
        return difference;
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
