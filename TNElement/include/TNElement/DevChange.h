#pragma once

#include <cstddef>
#include <optional>

namespace TNElement::Dev {

/// One change of a source pack's element or theme list. The offsets carry no position: they are 0, and the
/// associated offset is absent, except in the removals sent when a whole folder goes (associated offset 0).
template <class T>
struct Change {
    enum class Kind { insertion, removal };

    Kind kind = Kind::insertion;
    std::size_t offset = 0;
    T element;
    std::optional<std::size_t> associatedOffset;

    static Change insertion(T element) { return { Kind::insertion, 0, std::move(element), std::nullopt }; }
    static Change removal(T element, std::optional<std::size_t> associatedOffset = std::nullopt)
    {
        return { Kind::removal, 0, std::move(element), associatedOffset };
    }
};

}
