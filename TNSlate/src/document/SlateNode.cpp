/*
 * Reads members of Slate nodes held as JSON without throwing when a member is missing or has
 * another type. The lookups go through SlateNode::member, which gives null for a missing key, and
 * the other helpers accept that null or turn it into a plain negative answer. MemberText builds on
 * this to offer a string or a number as text.
 */
#include "TNSlate/SlateNode.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace TNSlate {

MemberText::MemberText(const nlohmann::json* value)
{
    if (!value)
        return;
    if (value->is_string()) {
        borrowed_ = value->get_ref<const std::string&>();
        present_ = true;
    } else if (value->is_number()) {
        // The text of a number is newly built and exists nowhere in the JSON, so it is kept in
        // this object.
        owned_ = SlateNode::numberText(*value);
        ownsText_ = true;
        present_ = true;
    }
}

namespace SlateNode {

const nlohmann::json* member(const nlohmann::json& node, std::string_view key)
{
    // get_ref throws when the value is not an object, so the type is checked first. The returned
    // pointer refers into `node` and is valid only as long as that member exists.
    if (!node.is_object())
        return nullptr;
    const auto& object = node.get_ref<const nlohmann::json::object_t&>();
    auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

bool isLeaf(const nlohmann::json& node)
{
    const nlohmann::json* text = member(node, "text");
    return text && text->is_string();
}

// Non-zero numbers count as true; strings, even "true", count as false, as do null, arrays and
// objects.
bool flag(const nlohmann::json* value)
{
    if (!value)
        return false;
    switch (value->type()) {
    case nlohmann::json::value_t::boolean:
        return value->get<bool>();
    case nlohmann::json::value_t::number_integer:
        return value->get<std::int64_t>() != 0;
    case nlohmann::json::value_t::number_unsigned:
        return value->get<std::uint64_t>() != 0;
    case nlohmann::json::value_t::number_float:
        return value->get<double>() != 0;
    default:
        return false;
    }
}

const nlohmann::json* object(const nlohmann::json* value)
{
    return value && value->is_object() ? value : nullptr;
}

const nlohmann::json* children(const nlohmann::json& node)
{
    const nlohmann::json* value = member(node, "children");
    return value && value->is_array() ? value : nullptr;
}

MemberText type(const nlohmann::json& node)
{
    return MemberText(member(node, "type"));
}

std::string numberText(const nlohmann::json& number)
{
    // is_number_integer is also true for unsigned values, which are excluded here because those
    // above the signed 64-bit range would come out negative.
    if (number.is_number_integer() && !number.is_number_unsigned())
        return std::to_string(number.get<std::int64_t>());
    if (number.is_number_unsigned())
        return std::to_string(number.get<std::uint64_t>());
    double value = number.get<double>();
    char buffer[64];
    // Whole values are written without a fraction or exponent, so 3.0 gives "3". The limit keeps
    // the cast well inside the 64-bit range; 2.5 and larger values take the shortest form that
    // reads back as the same double.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
        return std::string(buffer, end);
    }
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

}

}
