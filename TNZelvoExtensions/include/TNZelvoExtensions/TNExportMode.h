/*
 * Wraps an enum in a value type that converts to and from its integer, names itself as text and
 * can key unordered containers.
 */
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace TNZelvoExtensions {

/// The mode a render is made for, stored as an integer.
struct TNExportMode {
    // The range check in fromRawValue needs these numbers to stay contiguous, with edit lowest and
    // search highest.
    enum Case : int { edit = 0, preview = 1, publish = 2, search = 3 };

    // Not explicit, so a bare Case converts by itself, as in mode == TNExportMode::edit.
    constexpr TNExportMode(Case value)
        : value(value)
    {
    }

    /// Absent for any integer outside 0...3.
    static constexpr std::optional<TNExportMode> fromRawValue(int rawValue)
    {
        if (rawValue < edit || rawValue > search)
            return std::nullopt;
        return TNExportMode(static_cast<Case>(rawValue));
    }

    constexpr int rawValue() const { return value; }

    constexpr std::string_view stringValue() const
    {
        switch (value) {
        case edit: return "edit";
        case preview: return "preview";
        case publish: return "publish";
        case search: return "search";
        }
        // Reached only when value matches no enumerator, such as a Case cast from 7.
        return "edit";
    }

    friend constexpr bool operator==(TNExportMode, TNExportMode) = default;

    Case value;
};

}

template <>
struct std::hash<TNZelvoExtensions::TNExportMode> {
    std::size_t operator()(TNZelvoExtensions::TNExportMode mode) const noexcept { return std::hash<int>()(mode.rawValue()); }
};
