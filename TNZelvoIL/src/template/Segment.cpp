/*
 * Reads and writes the segment tree of a template as keyed objects. The kind of a segment is not
 * stored under a key of its own: decode infers it from which kind key is present, and encode
 * writes that same key for the alternative held in the variant. Blocks, operands, statements and
 * referenced segments are segments again, so both directions recurse through the nested
 * containers. A key added on one side needs its counterpart on the other, and a new kind key also
 * belongs in segmentKeys to show up in error messages.
 */
#include "TNZelvoIL/Segment.h"

#include <Platform/JSONCoding.h>

#include <algorithm>
#include <array>

namespace TNZelvoIL {

namespace {

using Platform::DecodingError;
using Platform::KeyedDecodingContainer;
using Platform::KeyedEncodingContainer;
using Syntax = Segment::TemplateSyntax;
using Attributes = std::vector<Segment::ArgAttribute>;
using Segments = std::vector<Segment>;

// Every key a segment object may carry; only these count when an object is examined. Five of them
// ("html", "styledText", "markdown", "image", "slice") belong to no case but still count.
constexpr std::array<std::string_view, 30> segmentKeys {
    "text", "arg", "argRef", "index", "attrs", "calc", "inverse", "mode", "each", "name",
    "in", "repeats", "count", "block", "format", "conditions", "elseBlock", "component", "identifier", "args",
    "html", "styledText", "markdown", "image", "slice", "s", "include", "resource", "template", "portal",
};

bool isSegmentKey(std::string_view key)
{
    return std::find(segmentKeys.begin(), segmentKeys.end(), key) != segmentKeys.end();
}

// A missing key reads as false, the counterpart of encodeInverse, which leaves false out.
bool decodeInverse(const KeyedDecodingContainer& c)
{
    return c.decodeIfPresent<bool>("inverse").value_or(false);
}

// A calculation operand: one segment object, or, when that is a type mismatch, an array of them.
Segments decodeOperand(Platform::UnkeyedDecodingContainer& items)
{
    try {
        return { items.decode<Segment>() };
    } catch (const DecodingError& error) {
        // Other errors pass through unchanged, for example the one for a segment object without a
        // kind key, so that its message is not replaced by a complaint about a missing array.
        if (error.kind() != DecodingError::Kind::typeMismatch)
            throw;
    }
    // Reads the same item a second time, and so relies on the failed attempt not having moved the
    // container on to the next one.
    return items.decode<Segments>();
}

void encodeInverse(KeyedEncodingContainer& c, bool inverse)
{
    // false is the default and is never written.
    if (inverse)
        c.encode("inverse", true);
}

// Builds the error for an object in which no kind was found, naming only the keys that segments
// know. An object with "foo" and "html" gives "Unknown container: [html]", and one with just "foo"
// gives "Unknown container: []".
DecodingError unknownContainer(const Platform::Decoder& decoder, const KeyedDecodingContainer& c)
{
    std::string keys;
    for (const auto& key : c.allKeys()) {
        if (!isSegmentKey(key))
            continue;
        if (!keys.empty())
            keys += ", ";
        keys += key;
    }
    return decoder.dataCorrupted("Unknown container: [" + keys + "]");
}

}

Segment::TemplateSyntax Segment::TemplateSyntax::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // Both numbers are required. The template queries later hand them out as the offset and length
    // of an NSRange.
    TemplateSyntax syntax;
    syntax.offset = c.decode<std::int64_t>("o");
    syntax.length = c.decode<std::int64_t>("l");
    return syntax;
}

void Segment::TemplateSyntax::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("o", offset);
    c.encode("l", length);
}

Segment::ArgAttribute Segment::ArgAttribute::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::string>("name"), c.decodeIfPresent<std::string>("value"), c.decodeIfPresent<bool>("append") };
}

void Segment::ArgAttribute::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("name", name);
    c.encodeIfPresent("value", value);
    c.encodeIfPresent("append", append);
}

// The decoder stands on the object stored under "include", so the arguments are one level deeper
// than those of a component or resource, which sit beside the kind key.
Include Include::decode(const Platform::Decoder& decoder)
{
    return { decoder.container().decode<ComponentArgs>("args") };
}

void Include::encode(Platform::Encoder& encoder) const
{
    encoder.container().encode("args", args);
}

// Both keys are required, so a branch that renders nothing still needs an empty "thenBlock" list.
Condition Condition::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<Segment>("statement"), c.decode<Segments>("thenBlock") };
}

void Condition::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("statement", statement);
    c.encode("thenBlock", thenBlock);
}

// Picks the alternative by probing for one kind key after another, then reads the other keys of
// that kind. Absent optional keys become empty optionals or defaults, while an absent required key
// fails the whole segment, and with it the tree around it. Since the first match wins, an object
// with both "text" and "arg" is read as a text and its "arg" is ignored.
Segment Segment::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // The kind keys in their probe order: the first present decides; later ones are not looked at.
    if (c.contains("text"))
        return Text { c.decode<std::string>("text") };
    if (c.contains("arg"))
        return Arg { c.decode<std::string>("arg"), c.decodeIfPresent<std::int64_t>("index"), c.decodeIfPresent<Attributes>("attrs"),
            decodeInverse(c), c.decodeIfPresent<Syntax>("s") };
    if (c.contains("argRef"))
        return ArgRef { c.decode<Segment>("argRef"), c.decodeIfPresent<std::int64_t>("index"), c.decodeIfPresent<Attributes>("attrs"),
            decodeInverse(c) };
    if (c.contains("mode"))
        return Mode { c.decode<std::string>("mode"), decodeInverse(c) };
    if (c.contains("calc")) {
        // The list is positional: left operand, operator, right operand. The locals take the items
        // in that order, while "inverse" and "s" are read from the outer object, beside "calc".
        auto items = c.nestedUnkeyedContainer("calc");
        Segments left = decodeOperand(items);
        CalcOperator op = items.decode<CalcOperator>();
        Segments right = decodeOperand(items);
        return Calc { std::move(left), op, std::move(right), decodeInverse(c), c.decodeIfPresent<Syntax>("s") };
    }
    if (c.contains("each")) {
        auto each = c.nestedContainer("each");
        // A missing "name" or "in" becomes an empty string, but the block is required.
        return Each { each.decodeIfPresent<std::string>("name").value_or(""), each.decodeIfPresent<std::string>("in").value_or(""),
            each.decode<Segments>("block") };
    }
    if (c.contains("repeats")) {
        // A missing count becomes 0, not an empty optional. As repeatIteration accepts only counts
        // of at least 1, 0 makes it turn to the property named by "arg".
        auto repeats = c.nestedContainer("repeats");
        return Repeats { repeats.decode<Segments>("block"), repeats.decodeIfPresent<std::int64_t>("count").value_or(0),
            repeats.decodeIfPresent<std::string>("arg").value_or("") };
    }
    if (c.contains("format")) {
        auto items = c.nestedUnkeyedContainer("format");
        Segment value = items.decode<Segment>();
        return Format { std::move(value), items.decode<FormatOperator>() };
    }
    // Here "s" is a list of syntax positions, whereas the other kinds that have the key hold a
    // single one.
    if (c.contains("conditions"))
        return Condition { c.decode<std::vector<::TNZelvoIL::Condition>>("conditions"), c.decodeIfPresent<Segments>("elseBlock"),
            c.decodeIfPresent<std::vector<Syntax>>("s") };
    if (c.contains("component"))
        return Component { c.decode<::TNZelvoIL::Component>("component"), c.decode<std::string>("identifier"), c.decode<ComponentArgs>("args"),
            c.decodeIfPresent<Syntax>("s") };
    if (c.contains("include"))
        return c.decode<Include>("include");
    if (c.contains("resource"))
        return Resource { c.decode<std::string>("resource"), c.decode<ComponentArgs>("args") };
    if (c.contains("template")) {
        auto inline_ = c.nestedContainer("template");
        return Template { inline_.decodeIfPresent<std::string>("name").value_or(""), inline_.decode<Segments>("block") };
    }
    if (c.contains("portal")) {
        auto portal = c.nestedContainer("portal");
        return Portal { portal.decodeIfPresent<std::string>("name").value_or(""), portal.decode<ComponentArgs>("args"),
            portal.decode<Segments>("block") };
    }
    // Reached when none of the fourteen probed keys is present, which includes objects that carry
    // only a listed key without a case, such as "markdown".
    throw unknownContainer(decoder, c);
}

// Writes the kind key and the remaining keys for whichever alternative the variant holds. The
// chain of branches has no final else, so a new alternative without a branch would still compile
// but write no key, and decode would reject the resulting object.
void Segment::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    std::visit(
        [&](const auto& segment) {
            using C = std::decay_t<decltype(segment)>;
            if constexpr (std::is_same_v<C, Text>) {
                c.encode("text", segment.text);
            } else if constexpr (std::is_same_v<C, Arg>) {
                c.encode("arg", segment.name);
                c.encodeIfPresent("index", segment.index);
                c.encodeIfPresent("attrs", segment.attrs);
                encodeInverse(c, segment.inverse);
                c.encodeIfPresent("s", segment.syntax);
            } else if constexpr (std::is_same_v<C, ArgRef>) {
                // Dereferenced so that the referenced segment itself is written as a nested
                // object.
                c.encode("argRef", *segment.segment);
                c.encodeIfPresent("index", segment.index);
                c.encodeIfPresent("attrs", segment.attrs);
                encodeInverse(c, segment.inverse);
            } else if constexpr (std::is_same_v<C, Mode>) {
                c.encode("mode", segment.mode);
                encodeInverse(c, segment.inverse);
            } else if constexpr (std::is_same_v<C, Calc>) {
                {
                    // The inner scope ends the list container before "inverse" and "s" are written
                    // to the outer object. Operands are written as arrays even if they were read
                    // as single objects: a left operand {"arg":"a"} comes back as [{"arg":"a"}],
                    // which decodeOperand accepts as well.
                    auto items = c.nestedUnkeyedContainer("calc");
                    items.encode(segment.left);
                    items.encode(segment.op);
                    items.encode(segment.right);
                }
                encodeInverse(c, segment.inverse);
                c.encodeIfPresent("s", segment.syntax);
            } else if constexpr (std::is_same_v<C, Each>) {
                auto each = c.nestedContainer("each");
                each.encode("name", segment.name);
                each.encode("in", segment.inArg);
                each.encode("block", segment.block);
            } else if constexpr (std::is_same_v<C, Repeats>) {
                auto repeats = c.nestedContainer("repeats");
                // A decoded repeat has both optionals set, so one read without "count" and "arg"
                // is written with 0 and an empty string.
                repeats.encodeIfPresent("count", segment.count);
                repeats.encodeIfPresent("arg", segment.arg);
                repeats.encode("block", segment.block);
            } else if constexpr (std::is_same_v<C, Format>) {
                auto items = c.nestedUnkeyedContainer("format");
                items.encode(*segment.value);
                items.encode(segment.format);
            } else if constexpr (std::is_same_v<C, Condition>) {
                c.encode("conditions", segment.conditions);
                c.encodeIfPresent("elseBlock", segment.elseBlocks);
                c.encodeIfPresent("s", segment.syntax);
            } else if constexpr (std::is_same_v<C, Component>) {
                c.encode("component", segment.type);
                c.encode("identifier", segment.identifier);
                c.encode("args", segment.args);
                c.encodeIfPresent("s", segment.syntax);
            } else if constexpr (std::is_same_v<C, Resource>) {
                c.encode("resource", segment.resource);
                c.encode("args", segment.args);
            } else if constexpr (std::is_same_v<C, Include>) {
                // The include writes its own object with "args", which gives the extra level that
                // Include::decode reads.
                c.encode("include", segment);
            } else if constexpr (std::is_same_v<C, Template>) {
                auto inline_ = c.nestedContainer("template");
                inline_.encode("name", segment.name);
                inline_.encode("block", segment.block);
            } else if constexpr (std::is_same_v<C, Portal>) {
                auto portal = c.nestedContainer("portal");
                portal.encode("name", segment.name);
                portal.encode("args", segment.args);
                portal.encode("block", segment.block);
            }
        },
        value);
}

}
