#pragma once

// Storage for the nodes of one decoding, released in one step when the last of them and the unarchiver that
// made them are gone. The nodes of an archive are made together and freed together, and each is larger than
// what the heap serves from its quick lists: made one by one, every node took the heap's slow path twice.

#include <cstddef>
#include <memory>
#include <vector>

namespace TNProjectConverter {

/// Hands out space in blocks of its own; nothing is given back before the whole arena goes. Used by one
/// decoding thread at a time.
class NodeArena {
public:
    void* allocate(std::size_t size, std::size_t alignment)
    {
        std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
        if (blocks_.empty() || at + size > blockSize) {
            // A block per object larger than a block; with the current classes there is none.
            blocks_.emplace_back(new std::byte[size > blockSize ? size : blockSize]);
            at = 0;
            used_ = size > blockSize ? blockSize : 0;
            if (size > blockSize)
                return blocks_.back().get();
        }
        used_ = at + size;
        return blocks_.back().get() + at;
    }

private:
    // Small enough to come from the heap rather than a mapping of its own.
    static constexpr std::size_t blockSize = 64 * 1024;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t used_ = 0;
};

/// Makes shared objects in an arena: each object's block keeps the arena alive.
template <typename T>
struct NodeArenaAllocator {
    using value_type = T;

    explicit NodeArenaAllocator(std::shared_ptr<NodeArena> arena)
        : arena(std::move(arena))
    {
    }
    template <typename U>
    NodeArenaAllocator(const NodeArenaAllocator<U>& other)
        : arena(other.arena)
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(arena->allocate(count * sizeof(T), alignof(T))); }
    void deallocate(T*, std::size_t) noexcept { }

    template <typename U>
    bool operator==(const NodeArenaAllocator<U>& other) const
    {
        return arena == other.arena;
    }

    std::shared_ptr<NodeArena> arena;
};

}
