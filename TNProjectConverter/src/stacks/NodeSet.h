#pragma once

// The nodes a walk has met, for the walks that visit every node of a tree once. One flat table instead of a
// node-based set: a page walk inserts every node, and a heap block per insert was a good part of its cost.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TNProjectConverter {

class ZelvoYHNode;

class NodeSet {
public:
    explicit NodeSet(std::size_t expected = 0)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        slots_.assign(capacity, nullptr);
    }

    /// True when `node` (never null) was not in the set yet (it is now).
    bool insert(const ZelvoYHNode* node)
    {
        if (2 * (count_ + 1) > slots_.size())
            grow();
        if (!place(slots_, node))
            return false;
        ++count_;
        return true;
    }

private:
    static bool place(std::vector<const ZelvoYHNode*>& slots, const ZelvoYHNode* node)
    {
        const std::size_t mask = slots.size() - 1;
        std::uint64_t hash = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)) * 0x9E3779B97F4A7C15ull;
        std::size_t index = static_cast<std::size_t>(hash ^ (hash >> 32)) & mask;
        while (slots[index]) {
            if (slots[index] == node)
                return false;
            index = (index + 1) & mask;
        }
        slots[index] = node;
        return true;
    }

    void grow()
    {
        std::vector<const ZelvoYHNode*> larger(slots_.size() * 2, nullptr);
        for (const ZelvoYHNode* node : slots_) {
            if (node)
                place(larger, node);
        }
        slots_.swap(larger);
    }

    std::vector<const ZelvoYHNode*> slots_;
    std::size_t count_ = 0;
};

}
