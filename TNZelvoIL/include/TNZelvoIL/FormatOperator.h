#pragma once

#include <Platform/Forward.h>

#include <string>
#include <string_view>

namespace TNZelvoIL {

/// How a format segment turns its value into text. Only `custom` carries a payload, the date pattern.
struct FormatOperator {
    enum class Kind {
        custom,
        encodeHTML,
        encodeHTMLAttribute,
        shortDate,
        mediumDate,
        longDate,
        fullDate,
        shortTime,
        mediumTime,
        longTime,
        fullTime,
    };

    Kind kind = Kind::fullDate;
    std::string pattern; ///< for `custom` only; empty otherwise

    static FormatOperator custom(std::string pattern) { return { Kind::custom, std::move(pattern) }; }
    static FormatOperator make(Kind kind) { return { kind, {} }; }

    friend bool operator==(const FormatOperator&, const FormatOperator&) = default;

    /// From an array: the operator's name, then the pattern for "custom"; an unknown name reads as
    /// fullDate and later items are ignored. Throws Platform::DecodingError for an empty array, a first
    /// item that is no string, or "custom" without a pattern string.
    static FormatOperator decode(const Platform::Decoder&);
    /// [name], or ["custom", pattern].
    void encode(Platform::Encoder&) const;
};

/// The JSON name of a kind ("encodeHTML", "custom", ...).
std::string_view name(FormatOperator::Kind);

}
