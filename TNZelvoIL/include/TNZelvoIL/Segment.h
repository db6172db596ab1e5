#pragma once

#include "TNZelvoIL/CalcOperator.h"
#include "TNZelvoIL/Component.h"
#include "TNZelvoIL/Forward.h"
#include "TNZelvoIL/FormatOperator.h"
#include "TNZelvoIL/Indirect.h"

#include <Platform/Forward.h>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace TNZelvoIL {

/// The JSON form of an include segment: its arguments, the included template's name among them.
struct Include {
    ComponentArgs args;

    friend bool operator==(const Include&, const Include&) = default;

    /// {"args": {...}}, "args" required. Throws Platform::DecodingError.
    static Include decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// One node of a compiled template. Its case is one of fourteen structures, each named after the case it
/// stands for; the tree is a plain value, never changed after it is built.
struct Segment {
    /// Where the segment's text lies in the template source; for editors only. JSON {"o": offset, "l": length}.
    struct TemplateSyntax {
        std::int64_t length = 0;
        std::int64_t offset = 0;

        friend bool operator==(const TemplateSyntax&, const TemplateSyntax&) = default;
        /// Both keys required. Throws Platform::DecodingError.
        static TemplateSyntax decode(const Platform::Decoder&);
        void encode(Platform::Encoder&) const;
    };

    /// An output option of an argument reference. JSON {"name", "value"?, "append"?}.
    struct ArgAttribute {
        std::string name;
        std::optional<std::string> value;
        std::optional<bool> append;

        friend bool operator==(const ArgAttribute&, const ArgAttribute&) = default;
        /// "name" required. Throws Platform::DecodingError.
        static ArgAttribute decode(const Platform::Decoder&);
        void encode(Platform::Encoder&) const;
    };

    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Arg {
        std::string name;
        std::optional<std::int64_t> index;
        std::optional<std::vector<ArgAttribute>> attrs;
        bool inverse = false;
        std::optional<TemplateSyntax> syntax;
        friend bool operator==(const Arg&, const Arg&) = default;
    };
    struct ArgRef {
        Indirect<Segment> segment;
        std::optional<std::int64_t> index;
        std::optional<std::vector<ArgAttribute>> attrs;
        bool inverse = false;
        friend bool operator==(const ArgRef&, const ArgRef&) = default;
    };
    struct Mode {
        std::string mode;
        bool inverse = false;
        friend bool operator==(const Mode&, const Mode&) = default;
    };
    struct Calc {
        std::vector<Segment> left;
        CalcOperator op = CalcOperator::plus;
        std::vector<Segment> right;
        bool inverse = false;
        std::optional<TemplateSyntax> syntax;
        friend bool operator==(const Calc&, const Calc&) = default;
    };
    struct Each {
        std::string name;
        std::string inArg;
        std::vector<Segment> block;
        friend bool operator==(const Each&, const Each&) = default;
    };
    struct Repeats {
        std::vector<Segment> block;
        std::optional<std::int64_t> count;
        std::optional<std::string> arg;
        friend bool operator==(const Repeats&, const Repeats&) = default;
    };
    struct Format {
        Indirect<Segment> value;
        FormatOperator format;
        friend bool operator==(const Format&, const Format&) = default;
    };
    struct Condition {
        std::vector<::TNZelvoIL::Condition> conditions;
        std::optional<std::vector<Segment>> elseBlocks;
        std::optional<std::vector<TemplateSyntax>> syntax;
        friend bool operator==(const Condition&, const Condition&);
    };
    struct Component {
        ::TNZelvoIL::Component type = ::TNZelvoIL::Component::text;
        std::string identifier;
        ComponentArgs args;
        std::optional<TemplateSyntax> syntax;
        friend bool operator==(const Component&, const Component&) = default;
    };
    struct Resource {
        std::string resource;
        ComponentArgs args;
        friend bool operator==(const Resource&, const Resource&) = default;
    };
    using Include = ::TNZelvoIL::Include;
    struct Template {
        std::string name;
        std::vector<Segment> block;
        friend bool operator==(const Template&, const Template&) = default;
    };
    struct Portal {
        std::string name;
        ComponentArgs args;
        std::vector<Segment> block;
        friend bool operator==(const Portal&, const Portal&) = default;
    };

    template <typename C, typename... Cases>
    static constexpr bool isCaseOf(std::variant<Cases...>*) { return (std::same_as<C, Cases> || ...); }

    /// The cases in their declared order (the index of `value` is the case number).
    using Case = std::variant<Text, Arg, ArgRef, Mode, Calc, Each, Repeats, Format, Condition, Component, Resource, Include, Template, Portal>;

    Case value;

    /// True for the fourteen case structures.
    template <typename C>
    static constexpr bool isCase = isCaseOf<C>(static_cast<Case*>(nullptr));

    template <typename C>
        requires isCase<std::remove_cvref_t<C>>
    Segment(C&& segmentCase)
        : value(std::forward<C>(segmentCase))
    {
    }

    template <typename C>
    const C* as() const { return std::get_if<C>(&value); }

    friend bool operator==(const Segment&, const Segment&) = default;

    /// The dropzone identifiers this segment yields for the context (see TNTemplate::dropzoneIds).
    std::vector<std::string> dropzoneIds(Context& context) const;
    /// True when a dropzone lies inside a loop within this segment (see TNTemplate::hasDynamicDropzones).
    bool hasDynamicDropzones() const;

    /// Reads a segment object: the first kind key present, in the fixed probe order, decides the case.
    /// Throws Platform::DecodingError: the reader's error for missing or mistyped keys, and dataCorrupted
    /// "Unknown container: [keys]" for an object without a kind key.
    static Segment decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// One branch of a condition segment: the test and the segments output when it holds.
struct Condition {
    Segment statement;
    std::vector<Segment> thenBlock;

    friend bool operator==(const Condition&, const Condition&) = default;

    /// {"statement": segment, "thenBlock": [segments]}, both required. Throws Platform::DecodingError.
    static Condition decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

inline bool operator==(const Segment::Condition& a, const Segment::Condition& b)
{
    return a.conditions == b.conditions && a.elseBlocks == b.elseBlocks && a.syntax == b.syntax;
}

}
