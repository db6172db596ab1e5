/*
 * Pairs enumerators of three enumerations with their JSON strings and gives each table to
 * Platform::StringEnumCoding through a Platform::Coding specialization. Payloads can then read and
 * write such a field like a string or number. The button style and shadow mode tables are also
 * searched directly in PropertyPayloads.cpp, so a spelling changed here changes there too.
 */
#pragma once

// JSON forms of the enumerations of the property model, for the readers and writers in this library.

#include "TNElement/Enable.h"
#include "TNElement/PropertyKindProtocols.h"
#include "TNElement/PropertyPayloads.h"

#include <Platform/JSONCoding.h>
#include <Platform/UUID.h>

#include <string_view>
#include <utility>

namespace TNElement::detail {

// rawValue hands out these names as C strings, so each must stay a null-terminated literal. The
// enumerator is switch_ because switch is a C++ keyword; the text has no underscore.
inline constexpr std::pair<TNElementPropertyButtonStyle, std::string_view> buttonStyleNames[] {
    { TNElementPropertyButtonStyle::radio, "radio" },
    { TNElementPropertyButtonStyle::button, "button" },
    { TNElementPropertyButtonStyle::checkbox, "checkbox" },
    { TNElementPropertyButtonStyle::switch_, "switch" },
};

inline constexpr std::pair<Payload::ThemeShadow::Mode, std::string_view> shadowModeNames[] {
    { Payload::ThemeShadow::Mode::box, "box" },
    { Payload::ThemeShadow::Mode::drop, "drop" },
    { Payload::ThemeShadow::Mode::text, "text" },
};

// Letter case differs between entries: caseInsensitiveMatches, but caseinsensitivedoesntmatch.
inline constexpr std::pair<Enable::Operator, std::string_view> operatorNames[] {
    { Enable::Operator::equals, "==" },
    { Enable::Operator::notEquals, "!=" },
    { Enable::Operator::lessThan, "<" },
    { Enable::Operator::lessThanOrEqual, "<=" },
    { Enable::Operator::greaterThan, ">" },
    { Enable::Operator::greaterThanOrEqual, ">=" },
    { Enable::Operator::contains, "contains" },
    { Enable::Operator::matches, "matches" },
    { Enable::Operator::caseInsensitiveMatches, "caseInsensitiveMatches" },
    { Enable::Operator::doesntcontain, "doesntcontain" },
    { Enable::Operator::doesntmatch, "doesntmatch" },
    { Enable::Operator::caseinsensitivedoesntmatch, "caseinsensitivedoesntmatch" },
};

/// A fresh identity for an item.
inline std::string newUUIDString() { return Platform::UUID::random().uuidString(); }

}

// C++ needs these specializations declared before any use that would instantiate Coding for the
// type.
template <>
struct Platform::Coding<TNElement::TNElementPropertyButtonStyle>
    : Platform::StringEnumCoding<TNElement::TNElementPropertyButtonStyle, TNElement::detail::buttonStyleNames> { };

template <>
struct Platform::Coding<TNElement::Payload::ThemeShadow::Mode>
    : Platform::StringEnumCoding<TNElement::Payload::ThemeShadow::Mode, TNElement::detail::shadowModeNames> { };

template <>
struct Platform::Coding<TNElement::Enable::Operator>
    : Platform::StringEnumCoding<TNElement::Enable::Operator, TNElement::detail::operatorNames> { };
