#pragma once

#include "TNZelvoIL/ContextValue.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace TNZelvoIL {

struct ContextValue::SlateText {
    TNSlate::SlateDocument value;
    std::string hash;

    /// The nodes as compact JSON text; nothing when the writer rejects them (text that is not UTF-8).
    std::optional<std::string> compactText() const;

    // Equal nodes make equal slate texts: the hash is the creator's business.
    friend bool operator==(const SlateText& a, const SlateText& b);
};

}
