#pragma once

#include <optional>
#include <string>
#include <vector>

namespace TNSlate {

/// The outcome of a render request. A result produced by this library always has `html` and `anchors` and
/// no `error`.
struct TNSlateResult {
    std::optional<std::string> html;
    std::optional<std::vector<std::string>> anchors;
    std::optional<std::string> error;

    friend bool operator==(const TNSlateResult&, const TNSlateResult&) = default;
};

}
