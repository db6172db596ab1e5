/*
 * Holds a template as its converter version and its list of segments, and serializes both. On
 * construction it also walks the segment tree once to record whether rendering leaves loop
 * variables behind in the context. That flag is derived from the segments and is not serialized.
 */
#include "TNZelvoIL/TNTemplate.h"

#include <Platform/JSONCoding.h>

#include <algorithm>
#include <variant>

namespace TNZelvoIL {

namespace {

// Declared ahead because the overloads for a block and for a single segment call each other.
bool leavesValues(const Segment& segment);

bool leavesValues(const std::vector<Segment>& block)
{
    return std::any_of(block.begin(), block.end(), [](const Segment& segment) { return leavesValues(segment); });
}

/// Loops and repeats leave their variables in the context they render on. Includes render on a copy of
/// their own, and inline templates only through them.
bool leavesValues(const Segment& segment)
{
    const auto& value = segment.value;
    if (std::holds_alternative<Segment::Text>(value) || std::holds_alternative<Segment::Arg>(value))
        return false;
    if (std::holds_alternative<Segment::Each>(value) || std::holds_alternative<Segment::Repeats>(value))
        return true;
    if (const auto* condition = std::get_if<Segment::Condition>(&value)) {
        // Statements are searched along with the blocks, since a loop may also sit inside a
        // statement, for instance as an operand of a calculation.
        for (const auto& branch : condition->conditions) {
            if (leavesValues(branch.statement) || leavesValues(branch.thenBlock))
                return true;
        }
        return condition->elseBlocks && leavesValues(*condition->elseBlocks);
    }
    if (const auto* reference = std::get_if<Segment::ArgRef>(&value))
        return leavesValues(*reference->segment);
    if (const auto* calculation = std::get_if<Segment::Calc>(&value))
        return leavesValues(calculation->left) || leavesValues(calculation->right);
    if (const auto* format = std::get_if<Segment::Format>(&value))
        return leavesValues(*format->value);
    if (const auto* portal = std::get_if<Segment::Portal>(&value))
        return leavesValues(portal->block);
    return false;
}

}

Converter Converter::decode(const Platform::Decoder& decoder)
{
    return { decoder.container().decode<std::string>("version") };
}

void Converter::encode(Platform::Encoder& encoder) const
{
    encoder.container().encode("version", version);
}

// The flag is computed from the member segments_, as the parameter has already been moved from.
// This needs segments_ to be declared before leavesValuesInContext_ in the class, because members
// are initialized in declaration order.
TNTemplate::TNTemplate(Converter converter, std::vector<Segment> segments)
    : converter_(std::move(converter))
    , segments_(std::move(segments))
    , leavesValuesInContext_(leavesValues(segments_))
{
}

TNTemplate TNTemplate::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    Converter converter = c.decode<Converter>("converter");
    // Goes through the constructor so that the flag is computed for decoded templates too.
    return TNTemplate(std::move(converter), c.decode<std::vector<Segment>>("segments"));
}

void TNTemplate::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("converter", converter_);
    c.encode("segments", segments_);
}

}
