#pragma once

#include <Platform/Forward.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoExtensions {

/// One dropzone as a render reports it. A dropzone rendered inside loops also records its name before the
/// loop suffix and the loop index path it was rendered at.
struct DropzoneMeta {
    std::string title;
    bool horizontal = false;
    bool showAddButton = false;
    std::optional<std::string> baseIdentifier;
    std::optional<std::vector<std::int64_t>> loopIndexPath;

    friend bool operator==(const DropzoneMeta&, const DropzoneMeta&) = default;

    /// "title", "horizontal" and "showAddButton" are required; the other two optional (missing or null:
    /// absent). Throws Platform::DecodingError.
    static DropzoneMeta decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
