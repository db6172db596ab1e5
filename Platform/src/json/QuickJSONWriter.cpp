#include "json/QuickJSONWriter.h"
#include "json/UTF8.h"

#include <charconv>
#include <cmath>

namespace Platform::detail {

namespace {

bool writeString(const std::string& value, std::string& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    text += '"';
    const auto* at = reinterpret_cast<const unsigned char*>(value.data());
    const auto* end = at + value.size();
    while (at != end) {
        const auto* run = at;
        while (at != end && *at >= 0x20 && *at < 0x80 && *at != '"' && *at != '\\')
            ++at;
        text.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(at - run));
        if (at == end)
            break;
        const unsigned char c = *at;
        if (c >= 0x80) {
            const auto length = utf8Length(at, end);
            if (!length)
                return false;
            text.append(reinterpret_cast<const char*>(at), length);
            at += length;
            continue;
        }
        switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\b': text += "\\b"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\f': text += "\\f"; break;
        case '\r': text += "\\r"; break;
        default:
            text += "\\u00";
            text += hex[c >> 4];
            text += hex[c & 0xF];
        }
        ++at;
    }
    text += '"';
    return true;
}

template <typename Number>
void writeInteger(Number number, std::string& text)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    text.append(buffer, result.ptr);
}

}

bool writeJSONQuickly(const JSON& value, std::string& text)
{
    switch (value.type()) {
    case JSON::value_t::null:
        text += "null";
        return true;
    case JSON::value_t::boolean:
        text += value.get<bool>() ? "true" : "false";
        return true;
    case JSON::value_t::number_integer:
        writeInteger(value.get<JSON::number_integer_t>(), text);
        return true;
    case JSON::value_t::number_unsigned:
        writeInteger(value.get<JSON::number_unsigned_t>(), text);
        return true;
    case JSON::value_t::number_float: {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            text += "null";
            return true;
        }
        // nlohmann's own shortest form (Grisu2), so the text is the same to the byte.
        char buffer[64];
        text.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, number));
        return true;
    }
    case JSON::value_t::string:
        return writeString(value.get_ref<const std::string&>(), text);
    case JSON::value_t::array: {
        text += '[';
        bool first = true;
        for (const auto& element : *value.get_ptr<const JSON::array_t*>()) {
            if (!first)
                text += ',';
            first = false;
            if (!writeJSONQuickly(element, text))
                return false;
        }
        text += ']';
        return true;
    }
    case JSON::value_t::object: {
        text += '{';
        bool first = true;
        for (const auto& [name, member] : *value.get_ptr<const JSON::object_t*>()) {
            if (!first)
                text += ',';
            first = false;
            if (!writeString(name, text))
                return false;
            text += ':';
            if (!writeJSONQuickly(member, text))
                return false;
        }
        text += '}';
        return true;
    }
    case JSON::value_t::binary:
    case JSON::value_t::discarded:
        break;
    }
    return false;
}

}
